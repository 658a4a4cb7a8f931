/*
 * Exercises Win32-style file, mapping, folder and search calls against a POSIX host, looking at
 * the results from both sides. A test usually plants or inspects files through host paths under
 * dir_, and reaches the same files through names on drive C:. Most checks come in pairs, the
 * returned value first and then GetLastError, so the error has to be read before another call can
 * replace it. Handles carry the shared state: sharing claims, locks and file positions last until
 * they are closed, which is why the tests close handles between steps that would otherwise
 * collide.
 */
#include "platform/kernel/files.h"
#include "platform/kernel/filetime.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include "files_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using files_test::ReadHostFile;
using files_test::WriteHostFile;

// Gives the tests two routes to one file: Host("Data/New.bin") for direct host access and
// "C:\\Data\\New.bin" for the calls under test.
class Files : public files_test::DriveCFolderTest {
  protected:
    // The result goes straight to host functions, so rel must use forward slashes and, on a
    // case-sensitive host, the exact spelling on disk. The C: names need neither.
    std::string Host(const std::string& rel) const { return dir_ + "/" + rel; }

    // Without the last two arguments this opens an existing file with no special flags. The flags
    // argument carries both file flags and creation attributes, as in FILE_FLAG_DELETE_ON_CLOSE
    // and FILE_ATTRIBUTE_READONLY below.
    static HANDLE Open(const char* name, DWORD access, DWORD share,
                       DWORD disposition = OPEN_EXISTING, DWORD flags = 0) {
        return CreateFileA(name, access, share, nullptr, disposition, flags, 0);
    }
};

constexpr DWORD RW = GENERIC_READ | GENERIC_WRITE;
// An open with this sharing tolerates other readers, writers and deletion, so when it meets a
// sharing violation the cause is the handle that was already open.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Follows one file position through a whole session. "hello world" is 11 bytes; reading from 6
// gives 5 bytes and ends at 11. Five back from the end is 6, one back from there is 5, and the
// file is finally cut at 5, leaving "hello".
TEST_F(Files, CreateWriteReadSeekAndSize) {
    HANDLE h = Open("C:\\Data\\new.bin", RW, 0, CREATE_NEW);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE); // no such folder
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));

    // The folder is found as Data although it is spelled DATA, and forward slashes work too. The
    // new file takes its letter case from this call, which is why the host path checked later is
    // Data/New.bin.
    h = Open("c:/DATA/New.bin", RW, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(h, 0u);
    // The older _l calls hold handles in a signed type with -1 as failure, so a handle must stay
    // positive when read as signed.
    EXPECT_GT(int32_t(h), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Starts at a wrong count so that the check after WriteFile proves the call stored the number
    // of bytes.
    DWORD done = 99;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    // The zeroed buffer supplies the terminator that EXPECT_STREQ needs, since ReadFile adds none.
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_STREQ(buf, "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr)); // at the end: TRUE, nothing
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 5u);
    // Six back from 5 would be -1. The refused seek must leave the position at 5, because
    // SetEndOfFile below cuts the file there.
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadHostFile(Host("Data/New.bin")), "hello");
    // A closed handle is refused everywhere.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, buf, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Failure is a special size value here, not 0, since 0 is a valid size for an empty file.
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(0));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

// The host file is planted in lower case and opened under other spellings, so the name lookup has
// to match both the folder and the file without regard to case.
TEST_F(Files, DriveMappedNamesOpenTheHostFileWhateverTheirCase) {
    WriteHostFile(Host("data/dico.lng"), "dictionary");
    HFILE h = _lopen("C:\\DATA\\Dico.LNG", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(h, buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "dictionary");
    _lclose(h);
    // Many handles at once: every one positive, none 0, none repeated.
    std::vector<HANDLE> handles;
    // The handles stay open together, which works because each opens for reading and shares
    // reading. Closing them inside the loop would let values be reused and would prove nothing
    // about uniqueness.
    for (int i = 0; i < 300; ++i) {
        HANDLE g = CreateFileA("c:/data/DICO.lng", GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, 0);
        ASSERT_NE(g, INVALID_HANDLE_VALUE);
        ASSERT_NE(g, 0u);
        ASSERT_GT(int32_t(g), 0);
        handles.push_back(g);
    }
    // Sorting puts equal values side by side, so adjacent_find returns end() exactly when there is
    // no duplicate.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    for (HANDLE g : handles)
        EXPECT_TRUE(CloseHandle(g));
}

// A 64-bit position travels as two 32-bit halves. High 1 and low 16 mean 4294967296 + 16 =
// 4294967312, and the high half is passed in and returned through the same variable.
TEST_F(Files, PositionsBeyondFourGigabytesUseTheHighPart) {
    HANDLE h = Open("C:\\big.bin", RW, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // Moves the end of the file out to the current position without writing the gap, so the test
    // does not need over four gigabytes of real data.
    ASSERT_TRUE(SetEndOfFile(h)); // sparse
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    // The end lies beyond 32 bits and a null high pointer leaves nowhere to return the upper half,
    // so the seek must fail instead of returning a shortened position.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // High -1 with low -1 forms the 64-bit offset -1. From a size of 4294967312 that gives
    // 4294967311, which is high 1 and low 15.
    high = -1; // -1 from the end
    EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_END), 15u);
    EXPECT_EQ(high, 1);
    CloseHandle(h);
}

// Runs a table of opens that leave there.txt unchanged, then the two dispositions that empty it.
// The table must come first because its rows expect "old content".
TEST_F(Files, DispositionsAndTheirErrors) {
    WriteHostFile(Host("there.txt"), "old content");
    // One open and its expected outcome. A successful open can still leave a nonzero last error:
    // OPEN_ALWAYS on an existing file reports ERROR_ALREADY_EXISTS. TRUNCATE_EXISTING without
    // write access gives ERROR_INVALID_PARAMETER even for a missing file, while with write access
    // the missing file is what gets reported.
    struct Case {
        const char* name;
        DWORD access;
        DWORD disposition;
        bool opens;
        DWORD error;         // last error after the call
        const char* content; // file content afterwards (null: no file)
    } cases[] = {
        {"C:\\there.txt", RW, CREATE_NEW, false, ERROR_FILE_EXISTS, "old content"},
        {"C:\\THERE.TXT", GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS, "old content"},
        {"C:\\there.txt", RW, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old content"},
        {"C:\\missing.txt", GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\nodir\\x.txt", GENERIC_READ, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\missing.txt", GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER,
         nullptr},
        {"C:\\missing.txt", GENERIC_WRITE, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"Q:\\x.txt", GENERIC_READ, OPEN_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\*.txt", GENERIC_READ, OPEN_EXISTING, false, ERROR_INVALID_NAME, nullptr},
        {"C:\\", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},
    };
    for (const Case& c : cases) {
        // Plants a value that no row expects, so a row passes only if the open itself sets the
        // last error, including to ERROR_SUCCESS.
        SetLastError(12345);
        HANDLE h = Open(c.name, c.access, SHARE_ALL, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_NE(h, 0u);
            CloseHandle(h);
        }
        // Reads there.txt whatever name the row opened, so a row about another file has to leave
        // content null.
        if (c.content) {
            EXPECT_EQ(ReadHostFile(Host("there.txt")), c.content) << c.name;
        }
    }
    // CREATE_ALWAYS succeeds on an existing file and empties it at open, before anything is
    // written. The last error is what tells the caller that a file was replaced.
    HANDLE h = Open("C:\\there.txt", RW, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
    // Refills the file, already emptied above, so that TRUNCATE_EXISTING has something to remove.
    WriteHostFile(Host("there.txt"), "again");
    h = Open("C:\\there.txt", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(ReadHostFile(Host("there.txt")), "");
    // A folder opens only for its information.
    h = Open("C:\\", 0, SHARE_ALL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The same name without FILE_FLAG_BACKUP_SEMANTICS is refused with ERROR_ACCESS_DENIED in the
    // table above. The access here is 0, which is enough to query information.
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
}

// The first handle shares nothing, so other opens, and deletion, must fail until it closes. The
// last error is cleared before the _lopen attempts so that an older value cannot satisfy the
// check.
TEST_F(Files, AnUnsharedFileCannotBeOpenedAgainUntilItCloses) {
    WriteHostFile(Host("list.dat"), "0123456789");
    HFILE first = _lopen("C:\\LIST.DAT", OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(first, HFILE_ERROR);
    EXPECT_GT(first, 0);
    // The modes range from sharing everything to sharing nothing. The result is the same for them
    // because the first handle's claim decides.
    for (int mode : {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_EXCLUSIVE,
                     OF_READ | OF_SHARE_COMPAT}) {
        SetLastError(0);
        EXPECT_EQ(_lopen("c:\\list.dat", mode), HFILE_ERROR) << mode;
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << mode;
    }
    EXPECT_EQ(Open("C:\\list.dat", GENERIC_READ, SHARE_ALL), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileA("C:\\list.dat"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(_lclose(first), 0);
    // A second exclusive open succeeds only if _lclose released the earlier claim.
    HFILE again = _lopen("C:\\list.dat", OF_READWRITE | OF_SHARE_EXCLUSIVE);
    EXPECT_NE(again, HFILE_ERROR);
    EXPECT_NE(again, 0);
    EXPECT_EQ(_lclose(again), 0);
    EXPECT_EQ(_lclose(again), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Two opens coexist when the check passes both ways: the first handle's sharing must permit the
// second's access, and the second's sharing must permit the access already held by the first.
TEST_F(Files, ShareModesFollowTheWindowsTable) {
    WriteHostFile(Host("s.dat"), "x");
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ,
                    SW = FILE_SHARE_WRITE;
    // Example: after a writer that shares reading, a reader sharing only reading fails, since its
    // own sharing excludes the existing writer. With FILE_SHARE_WRITE added it opens. A handle
    // with access 0 conflicts with nobody here, even beside a handle that shares nothing.
    struct Case {
        DWORD access1, share1, access2, share2;
        bool secondOpens;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},
        {R, SR | SW, W, SR, true},
        {R, SR | SW, W, SR | SW, true},
        {W, SR, R, SR, false},
        {W, SR, R, SR | SW, true},
        {RW, 0, R, SHARE_ALL, false},
        {R, 0, 0, 0, true},
        {0, 0, R, SR, true},
        {R, SR, R, 0, false},
        {RW, SR | SW, RW, SR | SW, true},
    };
    for (const Case& c : cases) {
        HANDLE a = Open("C:\\s.dat", c.access1, c.share1);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        SetLastError(0);
        HANDLE b = Open("C:\\s.dat", c.access2, c.share2);
        EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens)
            << std::hex << c.access1 << " " << c.share1 << " / " << c.access2 << " " << c.share2;
        if (b != INVALID_HANDLE_VALUE)
            CloseHandle(b);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // The first handle must go before the next row, or its sharing would decide that row's
        // opens too.
        CloseHandle(a);
    }
}

// Covers the older integer-handle calls, whose seek origins are bare numbers: 0 from the start, 1
// from the current position, 2 from the end. With 6 bytes written, 0 from the current position
// gives 6 and -2 from the end gives 4.
TEST_F(Files, OldHandleCalls) {
    HFILE h = _lcreat("C:\\old.txt", 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_GT(h, 0);
    EXPECT_EQ(_lwrite(h, "abcdef", 6), 6u);
    EXPECT_EQ(_lwrite(h, "zzz", 0), 0u); // nothing written, nothing cut
    EXPECT_EQ(_llseek(h, 0, 1), 6);
    EXPECT_EQ(_llseek(h, -2, 2), 4);
    char buf[8] = {};
    EXPECT_EQ(_lread(h, buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "ef");
    // Zero means the end of the file and is not an error. A failed read returns HFILE_ERROR
    // instead.
    EXPECT_EQ(_lread(h, buf, sizeof buf), 0u);
    EXPECT_EQ(_llseek(h, -1, 0), HFILE_ERROR);
    // An origin other than 0, 1 or 2 is refused.
    EXPECT_EQ(_llseek(h, 0, 7), HFILE_ERROR);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadHostFile(Host("old.txt")), "abcdef");

    // _lcreat truncates an existing file.
    h = _lcreat("C:\\OLD.TXT", 0);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(ReadHostFile(Host("old.txt")), "");

    // Access is checked per handle.
    h = _lopen("C:\\old.txt", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    // _lread and _lwrite return an unsigned count, so failure shows as -1 converted to UINT and
    // the expected value needs the same conversion.
    EXPECT_EQ(_lwrite(h, "x", 1), UINT(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    _lclose(h);
    h = _lopen("C:\\old.txt", OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lread(h, buf, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    _lclose(h);

    // Covers zero, the error value itself and a positive number that belongs to no open handle, so
    // failed results passed on by a caller are refused too.
    for (HFILE bad : {0, -1, 12345}) {
        EXPECT_EQ(_lread(bad, buf, 1), UINT(HFILE_ERROR));
        EXPECT_EQ(_lwrite(bad, "x", 1), UINT(HFILE_ERROR));
        EXPECT_EQ(_llseek(bad, 0, 0), HFILE_ERROR);
        EXPECT_EQ(_lclose(bad), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(_lopen("C:\\missing.txt", OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// On a POSIX host the permission bits do not stop root from writing. The refusals must therefore
// come from the calls checking the attribute themselves, or this test would depend on who runs it.
TEST_F(Files, ReadOnlyFilesRefuseWritingAndDeletionEvenToRoot) {
    HFILE h = _lcreat("C:\\ro.txt", 1);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "abc", 3), 3u); // the creating handle may still write
    _lclose(h);
    EXPECT_EQ(ReadHostFile(Host("ro.txt")), "abc");
    DWORD attributes = GetFileAttributesA("C:\\ro.txt");
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(_lopen("C:\\ro.txt", OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The attribute argument 0 asks for an ordinary file, but an existing read-only file must be
    // refused before it is truncated or loses its attribute.
    EXPECT_EQ(_lcreat("C:\\ro.txt", 0), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open("C:\\ro.txt", GENERIC_WRITE, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // One source serves both attempts: the refused copy leaves it in place for the move.
    WriteHostFile(Host("src.txt"), "new");
    EXPECT_FALSE(CopyFileA("C:\\src.txt", "C:\\ro.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA("C:\\src.txt", "C:\\ro.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    h = _lopen("C:\\ro.txt", OF_READ);
    EXPECT_NE(h, HFILE_ERROR); // reading is fine
    _lclose(h);

    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(GetFileAttributesA("C:\\ro.txt") & FILE_ATTRIBUTE_READONLY);
    h = _lopen("C:\\ro.txt", OF_READWRITE);
    EXPECT_NE(h, HFILE_ERROR);
    _lclose(h);
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ASSERT_EQ(stat(Host("ro.txt").c_str(), &st), 0);
    // The mask 0222 selects the write bits of owner, group and others. None may remain, so host
    // programs also see the file as read-only.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // Clearing the attribute comes first because DeleteFileA refuses a read-only file, as checked
    // above.
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", 0));
    EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
}

// Compares whole attribute values instead of single bits, so an extra flag fails the test. A
// missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder or an unmapped drive gives
// ERROR_PATH_NOT_FOUND.
TEST_F(Files, AttributesOfNamesAndMissingNames) {
    std::filesystem::create_directories(Host("Folder"));
    WriteHostFile(Host("Folder/f.txt"), "x");
    EXPECT_EQ(GetFileAttributesA("C:\\folder"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\FOLDER\\F.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("C:\\folder\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\none\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("R:\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesA("C:\\none.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Hidden and system are kept where the filesystem holds extended attributes.
    if (setxattr(Host("Folder/f.txt").c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    // Setting attributes replaces the whole set: the archive flag reported earlier is gone from
    // the next result.
    ASSERT_TRUE(
        SetFileAttributesA("C:\\folder\\f.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesA("C:\\folder\\f.txt"),
              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // After an explicit FILE_ATTRIBUTE_NORMAL the file reports exactly that, and not the
    // FILE_ATTRIBUTE_ARCHIVE it showed before attributes were set.
    ASSERT_TRUE(SetFileAttributesA("C:\\folder\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\folder\\f.txt"), FILE_ATTRIBUTE_NORMAL);
}

// Uses two handles on one file, since locks belong to the handle and not to the process. Both ask
// for read and write access, so both must also share reading and writing to coexist.
TEST_F(Files, LockedRangesStopOtherHandlesOnly) {
    WriteHostFile(Host("lock.dat"), std::string(100, 'a'));
    HANDLE a = Open("C:\\lock.dat", RW, FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE b = Open("C:\\lock.dat", RW, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    // The arguments are offset low, offset high, length low and length high, so the range is 10
    // bytes starting at 10.
    ASSERT_TRUE(LockFile(a, 10, 0, 10, 0)); // bytes 10..19
    char buf[16];
    DWORD done;
    // Probes the edges of 10..19. Ten bytes from 0 end at 9 and pass, but eleven reach byte 10 and
    // fail. Byte 19 is still locked and 20 is free. Thirty bytes from 5 begin outside the lock but
    // run across it, so the whole request fails.
    struct Case {
        LONG at;
        DWORD bytes;
        bool allowed;
    } cases[] = {{0, 10, true}, {0, 11, false}, {19, 1, false}, {20, 5, true}, {5, 30, false}};
    for (const Case& c : cases) {
        SetFilePointer(b, c.at, nullptr, FILE_BEGIN);
        SetLastError(0);
        EXPECT_EQ(bool(ReadFile(b, buf, c.bytes, &done, nullptr)), c.allowed) << c.at;
        if (!c.allowed) {
            EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION) << c.at;
        }
        // A read that was allowed has moved the position, so it is set again to make the write
        // cover the same bytes.
        SetFilePointer(b, c.at, nullptr, FILE_BEGIN);
        EXPECT_EQ(bool(WriteFile(b, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", c.bytes, &done, nullptr)),
                  c.allowed)
            << c.at;
    }
    // The holder reads and writes its own range.
    SetFilePointer(a, 12, nullptr, FILE_BEGIN);
    EXPECT_TRUE(WriteFile(a, "AA", 2, &done, nullptr));
    // Overlapping locks fail, for the holder too.
    EXPECT_FALSE(LockFile(b, 15, 0, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    // This request overlaps only in byte 19, and the holder's own lock still blocks it. The next
    // lock starts at 20, touches no locked byte and succeeds.
    EXPECT_FALSE(LockFile(a, 19, 0, 1, 0));
    EXPECT_TRUE(LockFile(b, 20, 0, 10, 0));
    // Unlocking needs the exact range of the holder.
    EXPECT_FALSE(UnlockFile(b, 10, 0, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    // A range of 5 bytes lies inside the lock but does not equal it, so the lock stays whole.
    EXPECT_FALSE(UnlockFile(a, 10, 0, 5, 0));
    EXPECT_TRUE(UnlockFile(a, 10, 0, 10, 0));
    SetFilePointer(b, 10, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(b, buf, 10, &done, nullptr));
    // Closing a handle drops its locks.
    CloseHandle(b);
    // Bytes 20..29 were locked through b and not unlocked before b closed, so this read works only
    // if the close released them.
    SetFilePointer(a, 20, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(a, buf, 10, &done, nullptr));
    CloseHandle(a);
}

// Sets times through one handle and reads them through another, which shows that they belong to
// the file. A third handle on a different file gives a contrast for the file index.
TEST_F(Files, TimesAndHandleInformation) {
    WriteHostFile(Host("t.txt"), "12345");
    WriteHostFile(Host("u.txt"), "1");
    HANDLE h = Open("C:\\t.txt", RW, SHARE_ALL);
    HANDLE g = Open("C:\\T.TXT", GENERIC_READ, SHARE_ALL);
    HANDLE u = Open("C:\\u.txt", GENERIC_READ, SHARE_ALL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_NE(g, INVALID_HANDLE_VALUE);
    ASSERT_NE(u, INVALID_HANDLE_VALUE);
    FILETIME written = platform::FileTimeFromUnix(1000000000, 500);
    // Null for creation and access time leaves those two untouched, so only the last-write time is
    // set.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME c{}, a{}, w{};
    ASSERT_TRUE(GetFileTime(g, &c, &a, &w));
    EXPECT_EQ(platform::TicksFromFileTime(w), platform::TicksFromFileTime(written));
    EXPECT_GT(platform::TicksFromFileTime(c), platform::kFileTimeUnixEpoch);
    // Zero times leave the file alone; a read-only handle may not set times.
    FILETIME zero{0, 0};
    ASSERT_TRUE(SetFileTime(h, &zero, &zero, &zero));
    ASSERT_TRUE(GetFileTime(g, nullptr, nullptr, &w));
    EXPECT_EQ(platform::TicksFromFileTime(w), platform::TicksFromFileTime(written));
    EXPECT_FALSE(SetFileTime(g, nullptr, nullptr, &written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    BY_HANDLE_FILE_INFORMATION ih, ig, iu;
    ASSERT_TRUE(GetFileInformationByHandle(h, &ih));
    ASSERT_TRUE(GetFileInformationByHandle(g, &ig));
    ASSERT_TRUE(GetFileInformationByHandle(u, &iu));
    EXPECT_EQ(ih.nFileSizeLow, 5u);
    EXPECT_EQ(ih.nFileSizeHigh, 0u);
    EXPECT_EQ(ih.nNumberOfLinks, 1u);
    EXPECT_EQ(ih.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(platform::TicksFromFileTime(ih.ftLastWriteTime),
              platform::TicksFromFileTime(written));
    // The index pair, together with the volume serial number, tells whether two handles refer to
    // the same file. u.txt shares the volume but must differ in index.
    EXPECT_EQ(ih.nFileIndexLow, ig.nFileIndexLow); // one file, two handles
    EXPECT_EQ(ih.nFileIndexHigh, ig.nFileIndexHigh);
    EXPECT_NE(ih.nFileIndexLow, iu.nFileIndexLow);
    EXPECT_NE(ih.dwVolumeSerialNumber, 0u);
    EXPECT_EQ(ih.dwVolumeSerialNumber, iu.dwVolumeSerialNumber);
    EXPECT_FALSE(GetFileInformationByHandle(h, nullptr));
    CloseHandle(h);
    CloseHandle(g);
    CloseHandle(u);
}

// Covers writable, read-only, empty-file and memory-backed mappings. Handle and view have separate
// lifetimes: closing the handles does not end a view, which needs its own UnmapViewOfFile.
TEST_F(Files, MappingsGiveWholeFileViews) {
    WriteHostFile(Host("map.bin"), "mapped bytes");
    WriteHostFile(Host("empty.bin"), "");
    HANDLE f = Open("C:\\map.bin", RW, 0);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // A maximum size of 0 takes the size of the file, and a length of 0 in MapViewOfFile maps
    // through to the end. The view therefore covers the 12 bytes of "mapped bytes".
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(m, 0u);
    char* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 12), "mapped bytes");
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 1, 0), nullptr); // not on a 64 KB boundary
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    // The view outlives both handles.
    EXPECT_TRUE(CloseHandle(m));
    EXPECT_TRUE(CloseHandle(f));
    // Writes after both handles are closed, so the view itself must keep the mapping alive. The
    // change has to be visible in the host file after unmapping.
    std::memcpy(view, "MAPPED", 6);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The first call removed the view, so the same address is no longer a known one and must be
    // refused.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(ReadHostFile(Host("map.bin")), "MAPPED bytes");

    // A read-only handle gives read-only mappings and views only.
    f = Open("C:\\map.bin", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, 0u);
    // The mapping's protection limits its views: a PAGE_READONLY mapping does not yield a writable
    // one.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const char* ro = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(std::string(ro, 12), "MAPPED bytes");
    EXPECT_TRUE(UnmapViewOfFile(ro));
    EXPECT_FALSE(FindClose(m)); // a mapping is no search
    EXPECT_TRUE(CloseHandle(m));
    CloseHandle(f);

    f = Open("C:\\empty.bin", GENERIC_READ, FILE_SHARE_READ);
    // A size of 0 would take the file's length, which is 0 here, and leave nothing to map.
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    CloseHandle(f);
    EXPECT_EQ(MapViewOfFile(f, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Memory without a file.
    m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    // With no file to supply a length, the creating call has to give one, here 4096 bytes. Index
    // 4095 is the last of them, and fresh memory reads as zero.
    ASSERT_NE(m, 0u);
    char* mem = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(mem[4095], 0);
    mem[0] = 1;
    UnmapViewOfFile(mem);
    CloseHandle(m);
}

// Builds one chain in which each step relies on the names left by the one before: a.txt replaces
// b.txt, becomes BEE.TXT, moves into dir, and is copied to copy.txt.
TEST_F(Files, DeleteMoveAndCopy) {
    WriteHostFile(Host("a.txt"), "AAA");
    WriteHostFile(Host("b.txt"), "BBB");
    EXPECT_FALSE(DeleteFileA("C:\\none.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directories(Host("dir"));
    EXPECT_FALSE(DeleteFileA("C:\\dir"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_FALSE(MoveFileExA("C:\\a.txt", "C:\\B.TXT", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileA("C:\\none.txt", "C:\\c.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // This handle shares everything, deletion included, yet replacing its file is still refused.
    // Delete sharing lets an open file be moved, as tested below, but not overwritten by another.
    HANDLE held = Open("C:\\b.txt", GENERIC_READ, SHARE_ALL);
    EXPECT_FALSE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    // The target is matched without case and keeps its spelling on disk, so the host still finds
    // it as b.txt.
    ASSERT_TRUE(MoveFileExA("C:\\a.txt", "C:\\B.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(std::filesystem::exists(Host("a.txt")));
    EXPECT_EQ(ReadHostFile(Host("b.txt")), "AAA");
    // Renaming to another letter case of the same name.
    ASSERT_TRUE(MoveFileA("C:\\b.txt", "C:\\Bee.Txt"));
    // The new name matches the existing entry when case is ignored, but that entry is the source
    // itself. It must not count as a collision, or a change of letter case could not be made.
    ASSERT_TRUE(MoveFileA("C:\\bee.txt", "C:\\BEE.TXT"));
    EXPECT_TRUE(std::filesystem::exists(Host("BEE.TXT")));
    EXPECT_FALSE(std::filesystem::exists(Host("Bee.Txt")));
    // A file open with delete sharing may move; without it, not.
    held = Open("C:\\bee.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_TRUE(MoveFileA("C:\\bee.txt", "C:\\dir\\bee.txt"));
    CloseHandle(held);
    held = Open("C:\\dir\\bee.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(MoveFileA("C:\\dir\\bee.txt", "C:\\bee.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileA("C:\\dir\\bee.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Copying reads with read sharing: allowed beside a reader.
    ASSERT_TRUE(CopyFileA("C:\\dir\\bee.txt", "C:\\copy.txt", TRUE));
    CloseHandle(held);
    EXPECT_EQ(ReadHostFile(Host("copy.txt")), "AAA");
    // TRUE forbids overwriting. The existing copy.txt is found although the target is written in
    // capitals.
    EXPECT_FALSE(CopyFileA("C:\\dir\\bee.txt", "C:\\COPY.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    WriteHostFile(Host("other.txt"), "longer content");
    // UTIME_OMIT leaves the access time alone while the modification time is set far back. A copy
    // that merely got the current time would then fail the check below.
    struct timespec old[2] = {{0, UTIME_OMIT}, {946684800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host("other.txt").c_str(), old, 0), 0);
    ASSERT_TRUE(CopyFileA("C:\\other.txt", "C:\\copy.txt", FALSE));
    EXPECT_EQ(ReadHostFile(Host("copy.txt")), "longer content");
    struct stat st;
    ASSERT_EQ(stat(Host("copy.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800); // the last-write time goes with the copy
    EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A file held without read sharing cannot be copied.
    held = Open("C:\\other.txt", GENERIC_READ, 0);
    EXPECT_FALSE(CopyFileA("C:\\other.txt", "C:\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    // The refusal must come before the target is opened for truncation, since source and target
    // are one file and its content would be lost. The next check confirms that the content
    // survived.
    EXPECT_FALSE(CopyFileA("C:\\other.txt", "C:\\other.txt", FALSE)); // onto itself
    EXPECT_EQ(ReadHostFile(Host("other.txt")), "longer content");
}

// A host rename cannot cross filesystems, so such a move has to copy the file and then delete the
// source. The test is skipped unless the two folders have different device numbers.
TEST_F(Files, MovingToAnotherFilesystemCopiesWhenAllowed) {
    std::string other = "/dev/shm";
    struct stat a, b;
    if (stat(dir_.c_str(), &a) != 0 || stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second filesystem";
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::string far = other + "/kfiles-move-" + std::to_string(getpid());
    std::filesystem::create_directories(far);
    platform::SetDriveRoot('D', far);
    WriteHostFile(Host("m.txt"), "moving");
    EXPECT_FALSE(MoveFileExA("C:\\m.txt", "D:\\m.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileExA("C:\\m.txt", "D:\\m.txt", MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(std::filesystem::exists(Host("m.txt")));
    EXPECT_EQ(ReadHostFile(far + "/m.txt"), "moving");
    // MoveFileA takes no flags, yet it crosses filesystems as if MOVEFILE_COPY_ALLOWED had been
    // given.
    EXPECT_TRUE(MoveFileA("D:\\m.txt", "C:\\back.txt"));
    EXPECT_EQ(ReadHostFile(Host("back.txt")), "moving");
    std::filesystem::remove_all(far);
}

// Creation makes one level at a time and does not fill in missing parents. Removal works on empty
// folders, so f.txt must be deleted before One can go.
TEST_F(Files, Folders) {
    EXPECT_TRUE(CreateDirectoryA("C:\\One", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\ONE", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("C:\\Two\\Three", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    WriteHostFile(Host("One/f.txt"), "x");
    EXPECT_FALSE(RemoveDirectoryA("C:\\one"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\one\\f.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\none"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFileA("C:\\one\\F.TXT"));
    // A trailing backslash still names the folder itself.
    EXPECT_TRUE(RemoveDirectoryA("C:\\one\\"));
    EXPECT_FALSE(std::filesystem::exists(Host("One")));

    // Each call returns the mode that was in force before it, so the second one both confirms the
    // first and puts the mode back to 0.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
}

TEST_F(Files, DeleteOnCloseAndReadOnlyCreation) {
    // The file is a normal host entry while the handle is open, and closing the handle removes it
    // without a call to DeleteFileA.
    HANDLE h = Open("C:\\temp.tmp", RW, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(std::filesystem::exists(Host("temp.tmp")));
    CloseHandle(h);
    EXPECT_FALSE(std::filesystem::exists(Host("temp.tmp")));
    // The read-only attribute applies to later opens. The handle that creates the file keeps the
    // write access it asked for, otherwise such a file could not be filled.
    h = Open("C:\\ro.dat", RW, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done;
    EXPECT_TRUE(WriteFile(h, "x", 1, &done, nullptr));
    CloseHandle(h);
    EXPECT_TRUE(GetFileAttributesA("C:\\ro.dat") & FILE_ATTRIBUTE_READONLY);
}

// Needs no drive folder, so it is a plain test of the matching function on pattern and name pairs.
TEST(Wildcards, WindowsRulesWithoutCase) {
    // A pattern must cover the whole name, and "?" takes exactly one character. "d*.c?t" matches
    // "DICO.CAT" with "*" taking "ICO" and "?" taking "A". A trailing dot, as in "*.", accepts
    // names without a dot. In "*.txt" the dot is literal, so "txt" alone fails. Accented letters
    // also match across case.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*", "noext", true},
        {"*.*", "noext", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*.", "noext", true},
        {"*.", "file.txt", false},
        {"*.", "a.b", false},
        {"*.txt", "FILE.TXT", true},
        {"*.txt", "file.txt.bak", false},
        {"*.txt", "txt", false},
        {"*.TXT", "été.txt", true},
        {"ÉTÉ.*", "été.doc", true},
        {"ÉTÉ.*", "été", true}, // a trailing ".*" also takes a name without a dot
        {"ÉTÉ.*", "étés", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"?", "x", true},
        {"??", "x", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a*", "bab", true},
        {"data.cat", "DATA.CAT", true},
        {"data.cat", "data.cats", false},
        {"d*.c?t", "DICO.CAT", true},
        {"*.lng", "dico.LNG", true},
        {"abc.", "abc", true},
        {"abc.", "abc.d", false},
        {"Œuvre*", "œuvres", true},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match)
            << c.pattern << " / " << c.name;
}

// Checks order, returned data, errors and handle rules of a directory search. The folder mixes
// letter cases, a name without extension, a non-ASCII name and two subfolders, one with a dot in
// its name.
TEST_F(Files, FindListsMatchingEntriesSortedByName) {
    WriteHostFile(Host("cat/Zeta.CAT"), "1");
    WriteHostFile(Host("cat/alpha.cat"), "12");
    WriteHostFile(Host("cat/beta.txt"), "123");
    WriteHostFile(Host("cat/noext"), "");
    // A hexadecimal escape in C++ runs on until a character that is not a hex digit. The "t" and
    // the "." that follow end the escapes here, so the literal needs no splitting.
    WriteHostFile(Host("cat/\xC3\xA9t\xC3\xA9.cat"), "1234"); // "été.cat" in UTF-8
    std::filesystem::create_directories(Host("cat/Sub"));
    std::filesystem::create_directories(Host("cat/sub.d"));

    // Collects the names a pattern yields, or an empty list when the search cannot start.
    // FindFirstFileA already delivers the first entry, so the loop stores a name before it asks
    // for the next.
    auto list = [](const char* pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA(pattern, &d);
        if (h == INVALID_HANDLE_VALUE) return names;
        EXPECT_NE(h, 0u);
        do
            names.push_back(d.cFileName);
        while (FindNextFileA(h, &d));
        // Checked before FindClose runs, while the last error still comes from the FindNextFileA
        // call that ended the loop.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using V = std::vector<std::string>;
    // Sorted as the names compare without case, byte by byte ("é" comes after "Z").
    EXPECT_EQ(list("C:\\CAT\\*.cat"), (V{"alpha.cat", "Zeta.CAT", "été.cat"}));
    EXPECT_EQ(list("C:\\cat\\*.*"),
              (V{"alpha.cat", "beta.txt", "noext", "Sub", "sub.d", "Zeta.CAT", "été.cat"}));
    // "*." selects by the absence of a dot and not by kind, so the folder Sub is listed beside the
    // file noext and sub.d is left out.
    EXPECT_EQ(list("c:/cat/*."), (V{"noext", "Sub"}));
    EXPECT_EQ(list("C:\\cat\\BETA.TXT"), (V{"beta.txt"}));
    EXPECT_EQ(list("C:\\cat\\?eta.*"), (V{"beta.txt", "Zeta.CAT"}));

    WIN32_FIND_DATAA d;
    // Fills the structure with nonzero bytes, so fields expected to be zero, such as the alternate
    // name and the high size, pass only if the call writes them.
    std::memset(&d, 0x55, sizeof d);
    HANDLE h = FindFirstFileA("C:\\cat\\é*", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "été.cat");
    EXPECT_EQ(d.cAlternateFileName[0], 0);
    EXPECT_EQ(d.nFileSizeLow, 4u);
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_GT(platform::TicksFromFileTime(d.ftLastWriteTime), platform::kFileTimeUnixEpoch);
    EXPECT_FALSE(CloseHandle(h)); // searches end with FindClose
    // The pattern has a single match, which FindFirstFileA already returned. The refused
    // CloseHandle must also have left the search usable, or the error would be
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindNextFileA(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Without wildcards the pattern names the folder itself and returns its entry, not its
    // contents.
    h = FindFirstFileA("C:\\cat\\sub", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    EXPECT_EQ(FindFirstFileA("C:\\cat\\*.dxf", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\nowhere\\*.*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // beta.txt is a file, so using it as a folder counts as a bad path, not as a search without
    // matches.
    EXPECT_EQ(FindFirstFileA("C:\\cat\\beta.txt\\*", &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    std::filesystem::create_directories(Host("emptydir"));
    EXPECT_EQ(FindFirstFileA("C:\\emptydir\\*", &d), INVALID_HANDLE_VALUE); // no "." nor ".."
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Relative patterns search the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\cat"));
    EXPECT_EQ(list("z*"), (V{"Zeta.CAT"}));
    // A drive letter without a backslash is relative to the current directory on that drive, here
    // C:\\cat, and not to the root.
    EXPECT_EQ(list("C:*.txt"), (V{"beta.txt"}));
    EXPECT_EQ(list("..\\cat\\n*"), (V{"noext"}));
}

// Handles come from a common table that holds objects of different kinds, so a call has to check
// the kind as well as whether the handle exists.
TEST_F(Files, KernelObjectTableServesOtherKinds) {
    // Counts its Close calls in a variable owned by the test, so the count can still be read after
    // the table has let go of the object.
    struct Probe : platform::KernelObject {
        int* closed;
        explicit Probe(int* c) : closed(c) {}
        void Close() override { ++*closed; }
    };
    int closed = 0;
    HANDLE h = platform::AddKernelObject(std::make_shared<Probe>(&closed));
    ASSERT_NE(h, 0u);
    EXPECT_NE(platform::GetKernelObjectAs<Probe>(h), nullptr);
    DWORD done;
    // The handle is valid but refers to a Probe, so a file call must report ERROR_INVALID_HANDLE
    // instead of treating the object as a file.
    EXPECT_FALSE(ReadFile(h, &done, 1, &done, nullptr)); // not a file
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(CloseHandle(h));
    // The refused second CloseHandle must not reach the object again, so the count stays at 1.
    EXPECT_EQ(closed, 1);
}

} // namespace
