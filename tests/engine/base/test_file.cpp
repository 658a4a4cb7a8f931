// Files: opening with and without waiting, writing with boxes, lines, appending, splitting,
// mapping, copying and moving.
#include "test_file_support.h"
#include "tests/support/test_folder.h"

#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/base/system.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using filetest::Boxes;

namespace {

// Exercises the file functions on real files in the test's own folder: a test puts bytes there,
// calls a function by engine path or handle, then checks the result, the bytes left on disk and
// the recorded message boxes. These two helpers only open; a test closes a handle itself whenever
// a later step needs the file free, and the base fixture's TearDown closes all kernel objects.
// Tests that look at waiting set the fake clock first, so elapsed time comes from the sleeps of
// the called code.
class Files : public filetest::FileTest {
  protected:
    // A file created (or truncated) for the test, closed at the end.
    HFILE Create(const std::string& relative) {
        HFILE h = _lcreat(Eng(relative).c_str(), 0);
        // HFILE_ERROR is negative, so this catches failure as well as a zero handle. It has to be
        // EXPECT: an ASSERT cannot be used in a function that returns a value.
        EXPECT_GT(h, 0);
        return h;
    }
    HFILE Open(const std::string& relative, int mode = OF_READ) {
        HFILE h = _lopen(Eng(relative).c_str(), mode);
        EXPECT_GT(h, 0);
        return h;
    }
};

// ---- Opening and testing -----------------------------------------------------------------

TEST_F(Files, ExistsAndOpenableForReading) {
    Put("a.txt", "a");
    MakeFolder("folder");
    EXPECT_EQ(FILE_Exists(Eng("a.txt").c_str()), 1);
    // A folder counts as existing too; FILE_Length, by contrast, answers -1 for one.
    EXPECT_EQ(FILE_Exists(Eng("folder").c_str()), 1);
    EXPECT_EQ(FILE_Exists(Eng("b.txt").c_str()), 0);
    EXPECT_EQ(FILE_Exists(nullptr), 0);

    EXPECT_EQ(FL7(Eng("a.txt").c_str()), 1);
    EXPECT_EQ(FL7(Eng("b.txt").c_str()), 0);
    // This handle denies nothing to others, so the refusal below comes from the sharing FL7 itself
    // asks for, which does not put up with a writer.
    HFILE writer = Open("a.txt", OF_READWRITE | OF_SHARE_DENY_NONE);
    EXPECT_EQ(FL7(Eng("a.txt").c_str()), 0); // a writer is there: read sharing is refused
    _lclose(writer);
    HFILE reader = Open("a.txt", OF_READ | OF_SHARE_DENY_WRITE);
    EXPECT_EQ(FL7(Eng("a.txt").c_str()), 1);
    _lclose(reader);
}

TEST_F(Files, OpenModeOfAMissingFileSaysSoAtOnce) {
    // With the fake clock set, ticks move on only when code sleeps, so an unchanged GetTickCount
    // further down proves that no retry wait took place.
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_IsOpenable(Eng("missing.txt").c_str(), OF_READ), 0);
    EXPECT_EQ(GetTickCount(), start);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Le fichier n'existe pas.");
    EXPECT_EQ(Boxes()[0].caption, Eng("missing.txt"));
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);

    Put("here.txt", "h");
    Boxes().clear();
    EXPECT_EQ(FILE_IsOpenable(Eng("here.txt").c_str(), OF_READWRITE), 1);
    EXPECT_TRUE(Boxes().empty());
    // An exclusive open succeeds only if no other handle is left, which is how a leaked handle in
    // FILE_IsOpenable would show up.
    HFILE again = Open("here.txt", OF_READWRITE | OF_SHARE_EXCLUSIVE); // the test closed it
    _lclose(again);
}

TEST_F(Files, ShareModeOpenWaitsWhileAnotherHandleHoldsTheFile) {
    Put("busy.txt", "b");
    platform::SetFakeClock(1000000);
    // Exclusive sharing refuses even readers, so every attempt made by the call below fails until
    // its time runs out.
    HFILE blocker = Open("busy.txt", OF_READ | OF_SHARE_EXCLUSIVE);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenWithShareMode(Eng("busy.txt").c_str(), OF_READ), HFILE_ERROR);
    DWORD waited = GetTickCount() - start;
    // Ten waits of 1000 ms give 10000 and pass. Nine would give 9000 and fail the lower bound,
    // eleven would give 11000 and fail the upper one.
    EXPECT_GE(waited, 9999u); // one-second waits until the time is up
    EXPECT_LT(waited, 11000u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Ouverture du fichier " + Eng("busy.txt") + " impossible !");
    EXPECT_EQ(Boxes()[0].caption, "Attention");
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);
    _lclose(blocker);

    Boxes().clear();
    // With the blocker gone the same file opens without a box, and the mode may carry sharing
    // flags as well as the access.
    HFILE h = FILE_OpenWithShareMode(Eng("busy.txt").c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    EXPECT_GT(h, 0);
    EXPECT_TRUE(Boxes().empty());
    _lclose(h);
}

TEST_F(Files, WaitSleepsWholeSeconds) {
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    Wait(2);
    EXPECT_EQ(GetTickCount() - start, 2000u);
    Wait(0);
    // Zero and negative counts return without sleeping; the total measured from the start stays at
    // the 2000 ms of the first call.
    Wait(-5);
    EXPECT_EQ(GetTickCount() - start, 2000u);
}

TEST_F(Files, ShareModeOpenLeavesAReadOnlyFileReadOnly) {
    Put("ro.txt", "r");
    ASSERT_TRUE(SetFileAttributesA(Eng("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenWithShareMode(Eng("ro.txt").c_str(), OF_READWRITE), HFILE_ERROR);
    // Access denied is not a sharing conflict, so waiting cannot help: the call gives up without a
    // sleep and uses the "Accès" text instead of the "Ouverture" one. The error code must still be
    // there after the box was shown.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetTickCount(), start);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Accès au fichier " + Eng("ro.txt") + " impossible !");
    EXPECT_EQ(Boxes()[0].caption, "Attention");
    // The attribute is still set, so the function did not clear it to force its way to a writable
    // handle.
    EXPECT_NE(GetFileAttributesA(Eng("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA(Eng("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, ShareModeOpenOfAMissingFileStopsAtOnce) {
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenWithShareMode(Eng("none.txt").c_str(), OF_READ), HFILE_ERROR);
    // A missing file shows the same text as a file that stayed busy, but without the ten seconds
    // of waiting.
    EXPECT_EQ(GetTickCount(), start);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Ouverture du fichier " + Eng("none.txt") + " impossible !");
}

TEST_F(Files, OpenReadWriteProvesItByTheFirstByte) {
    Put("data.bin", "xyz");
    // 77 is a filler that no result should leave behind: success replaces it with a real handle,
    // failure with HFILE_ERROR.
    HFILE h = 77;
    ASSERT_EQ(FILE_OpenReadWrite(Eng("data.bin").c_str(), &h), 1);
    // Whatever is done with the first byte leaves no trace: the caller gets the handle at position
    // 0, and the file still holds "xyz" afterwards. An empty file has no first byte to try, which
    // is why it is among the failures below.
    EXPECT_EQ(_llseek(h, 0, FILE_CURRENT), 0);
    char buffer[4] = {};
    EXPECT_EQ(_lread(h, buffer, 3), 3u);
    EXPECT_STREQ(buffer, "xyz");
    _lclose(h);
    EXPECT_EQ(Bytes("data.bin"), "xyz");

    struct Case {
        const char* name;
        const char* why;
    } failures[] = {{"empty.bin", "an empty file"},
                    {"ro.bin", "a read-only file"},
                    {"missing.bin", "a missing file"}};
    Put("empty.bin", "");
    Put("ro.bin", "r");
    ASSERT_TRUE(SetFileAttributesA(Eng("ro.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const auto& c : failures) {
        // Set back on each round, so that HFILE_ERROR can only have been stored by this round's
        // call and not left over from the one before.
        h = 77;
        EXPECT_EQ(FILE_OpenReadWrite(Eng(c.name).c_str(), &h), 0) << c.why;
        EXPECT_EQ(h, HFILE_ERROR) << c.why;
    }
    // The empty file was closed again: an exclusive open succeeds.
    HFILE again = Open("empty.bin", OF_READWRITE | OF_SHARE_EXCLUSIVE);
    _lclose(again);
    SetFileAttributesA(Eng("ro.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, Lengths) {
    Put("ten.bin", "0123456789");
    HFILE h = Open("ten.bin");
    ASSERT_EQ(_llseek(h, 4, FILE_BEGIN), 4);
    EXPECT_EQ(FILE_Length(h), 10);
    EXPECT_EQ(_llseek(h, 0, FILE_CURRENT), 4); // position kept
    _lclose(h);
    // A handle number that was never opened gives -1, the same answer as a missing file or a
    // folder. An empty file gives 0, so callers must tell 0 from a negative length.
    EXPECT_EQ(FILE_Length(HFILE(9999)), -1);
    EXPECT_EQ(FILE_Length(Eng("ten.bin").c_str()), 10);
    EXPECT_EQ(FILE_Length(Eng("missing.bin").c_str()), -1);
    MakeFolder("folder");
    EXPECT_EQ(FILE_Length(Eng("folder").c_str()), -1);
    Put("zero.bin", "");
    EXPECT_EQ(FILE_Length(Eng("zero.bin").c_str()), 0);
}

// The size of an open file, asked wherever the handle stands, leaves it there: a list read
// from a catalogue checks the size, then reads from where it had sought.
TEST_F(Files, SizeOfAnOpenFileLeavesItsPositionAlone) {
    struct Case {
        const char* bytes;
        // Positions cover the start, the middle and the very end. For ten bytes at 4, the size is
        // 10, the position is still 4 and the next byte read is '4'.
        LONG at;
    } cases[] = {{"", 0}, {"0123456789", 0}, {"0123456789", 4}, {"0123456789", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.bytes << "\" at " << c.at);
        Put("sized.bin", c.bytes);
        HFILE h = Open("sized.bin");
        ASSERT_EQ(_llseek(h, c.at, FILE_BEGIN), c.at);
        EXPECT_EQ(orvex::FileSizeOf(h), int64_t(std::strlen(c.bytes)));
        EXPECT_EQ(orvex::FileTell(h), c.at);
        char next = 0;
        // At the end, as with 0 of 0 or 10 of 10, there is no next byte, so only the position can
        // be compared.
        if (c.at < LONG(std::strlen(c.bytes))) {
            EXPECT_EQ(_lread(h, &next, 1), 1u);
            EXPECT_EQ(next, c.bytes[c.at]);
        }
        _lclose(h);
    }
    // A file grown by another handle shows its new size at once.
    Put("grown.bin", "ab");
    HFILE reader = Open("grown.bin");
    HFILE writer = Open("grown.bin", OF_READWRITE);
    ASSERT_EQ(_llseek(writer, 0, FILE_END), 2);
    ASSERT_EQ(_lwrite(writer, "cdef", 4), 4u);
    // The reader was opened when the file had 2 bytes; 4 more through the other handle make 6. A
    // size remembered from the opening would still say 2.
    EXPECT_EQ(orvex::FileSizeOf(reader), 6);
    EXPECT_EQ(orvex::FileTell(reader), 0);
    _lclose(writer);
    _lclose(reader);
    // No handle, or a closed one: no size.
    EXPECT_EQ(orvex::FileSizeOf(reader), -1);
    EXPECT_EQ(orvex::FileSizeOf(0), -1);
    EXPECT_EQ(orvex::FileSizeOf(HFILE_ERROR), -1);
    EXPECT_EQ(orvex::FileTell(HFILE_ERROR), -1);
}

// ---- Writing -----------------------------------------------------------------------------

TEST_F(Files, WritersAndTheirLineBreaks) {
    HFILE h = Create("out.txt");
    EXPECT_EQ(FILE_Write(h, "abc", 3), 1);
    // A length of zero or less is a success that writes nothing, and the next line shows that the
    // pointer may then be null.
    EXPECT_EQ(FILE_Write(h, "ignored", 0), 1);
    EXPECT_EQ(FILE_Write(h, nullptr, -4), 1);
    EXPECT_EQ(FILE_WriteString(h, "|s"), 1);
    EXPECT_EQ(FILE_WriteString(h, nullptr), 1);
    EXPECT_EQ(FILE_WriteCRLF(h, 2), 1);
    EXPECT_EQ(FL9(h, "line"), 1);
    // The separator replaces each CRLF between lines and nothing is added after the last one:
    // "one\r\ntwo\r\nthree" becomes "one<br>two<br>three". The break that ends it in the expected
    // bytes comes from the FILE_WriteCRLF call that follows.
    EXPECT_EQ(FILE_WriteLines(h, "one\r\ntwo\r\nthree", "<br>"), 1);
    EXPECT_EQ(FILE_WriteCRLF(h, 1), 1);
    _lclose(h);
    EXPECT_EQ(Bytes("out.txt"), "abc|s\r\n\r\nline\r\none<br>two<br>three\r\n");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Files, Blocks) {
    HFILE h = Create("block.txt");
    // Both CRLF and a lone LF inside a text turn into " //", so each text stays on one line of the
    // file. The block ends with a line holding a single space.
    EXPECT_EQ(FILE_WriteBlock(h, "HEAD", "first\r\nsecond\nthird", "t1\r\nt2"), 1);
    // A null last text drops its line entirely, while the closing line with the space is still
    // written.
    EXPECT_EQ(FILE_WriteBlock(h, "H2", "body", nullptr), 1);
    _lclose(h);
    EXPECT_EQ(Bytes("block.txt"), "HEAD\r\nfirst //second //third\r\nt1 //t2\r\n \r\n"
                                  "H2\r\nbody\r\n \r\n");
}

TEST_F(Files, AShortWriteShowsTheWriteBox) {
    Put("r.txt", "r");
    HFILE reader = Open("r.txt", OF_READ);
    // The handle was opened for reading only, so the write falls short of the three bytes asked
    // for and the function returns 0.
    EXPECT_EQ(FILE_Write(reader, "xyz", 3), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "xw.dll : file write error");
    EXPECT_FALSE(Boxes()[0].hasCaption);
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);
    // FL9 says nothing; the writers built on FILE_Write show the box.
    Boxes().clear();
    EXPECT_EQ(FL9(reader, "x"), 0);
    EXPECT_TRUE(Boxes().empty());
    // Three breaks are asked for, but one box appears: going on after the failure would have shown
    // three.
    EXPECT_EQ(FILE_WriteCRLF(reader, 3), 0);
    EXPECT_EQ(Boxes().size(), 1u); // it stops at the first failure
    _lclose(reader);
    EXPECT_EQ(FILE_Write(HFILE(9999), "x", 1), 0);
}

TEST_F(Files, CreateShowsTheCreateBoxTitledWithTheName) {
    HFILE h = FILE_Creat(Eng("new.txt").c_str(), 0);
    ASSERT_GT(h, 0);
    _lclose(h);
    EXPECT_TRUE(Exists("new.txt"));
    EXPECT_TRUE(Boxes().empty());

    // The parent folders do not exist and are not created, so the call fails. The box takes the
    // full path as its caption, unlike the write box, which has none.
    EXPECT_EQ(FILE_Creat(Eng("no\\such\\folder.txt").c_str(), 0), HFILE_ERROR);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "xw.dll : file create error");
    EXPECT_EQ(Boxes()[0].caption, Eng("no\\such\\folder.txt"));
}

// ---- Reading lines -----------------------------------------------------------------------

TEST_F(Files, HandleLinesEndAtTheirCarriageReturn) {
    Put("lines.txt", "one\r\ntwo\r\n\r\nlone\rnext\r\nlast");
    HFILE h = Open("lines.txt");
    char line[64];
    std::vector<std::string> read;
    // Seven reads for six lines: the last one is past the end and still returns 1 with an empty
    // string. The return value therefore does not signal the end of the file, and an empty line
    // looks the same as no line. In "lone\rnext" the character after the single CR must not be
    // swallowed.
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(FL71(h, line, sizeof line), 1);
        read.push_back(line);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"one", "two", "", "lone", "next", "last", ""}));
    _lclose(h);
    EXPECT_EQ(FL71(HFILE(9999), line, sizeof line), 0);
}

TEST_F(Files, HandleLinesLongerThanTheBuffer) {
    // The buffer ends right on a CR: the LF behind it is still skipped.
    Put("cut.txt", "ab\r\ncdefgh\r\n");
    HFILE h = Open("cut.txt");
    // Room for three characters and the terminator. The first read takes "ab" and its CR; "cdefgh"
    // comes in two pieces, "cde" and "fgh". The CRLF still left then reads as an empty line, and
    // the last empty string is the end of the file.
    char line[4];
    std::vector<std::string> read;
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(FL71(h, line, sizeof line), 1);
        read.push_back(line);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"ab", "cde", "fgh", "", ""}));
    _lclose(h);
}

TEST_F(Files, StreamLinesWithAndWithoutTheirLineFeed) {
    std::string longLine(300, 'x');
    // Blanks, tabs and the CR at the end of a line are cut, so "first line \t\r" gives "first
    // line", while the space inside "x y" stays. The last line has no line feed and must still be
    // returned.
    Put("s.txt", "first line \t\r\n\n" + longLine + "\nx y  \ntail");
    FILE* stream = std::fopen(Host("s.txt").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    LIST line;
    line.Create(kLsCharStep, 1);
    std::vector<std::string> read;
    while (FILE_GetLine(stream, &line)) {
        ASSERT_GT(line.count, 0);
        const char* text = static_cast<const char*>(line.UseItems());
        EXPECT_EQ(text[line.count - 1], 0);
        EXPECT_EQ(std::strlen(text) + 1, size_t(line.count));
        read.push_back(text);
    }
    std::fclose(stream);
    line.Destroy();
    EXPECT_EQ(read, (std::vector<std::string>{"first line", "", longLine, "x y", "tail"}));
}

TEST_F(Files, SixteenBitKeysInAFile) {
    const int16_t values[] = {5, 7, 9, 7};
    std::string bytes = "HEAD" + std::string(reinterpret_cast<const char*>(values), sizeof values);
    Put("keys.bin", bytes);
    HFILE h = Open("keys.bin");
    // The arguments after the handle are byte offset, number of values and key. Offset 4 skips
    // "HEAD"; 7 stands at index 1 and again at 3, and the first index is returned.
    EXPECT_EQ(FL73(h, 4, 4, 7), 1);
    EXPECT_EQ(FL73(h, 4, 4, 9), 2);
    // Starting at byte 6 leaves 7, 9, 7; the 5 lies just before the range and must not be found.
    EXPECT_EQ(FL73(h, 6, 3, 5), -1);
    EXPECT_EQ(FL73(h, 4, 4, 42), -1);
    // The key is the very first value, yet the answer is -1: the file has 12 bytes and a fifth
    // value would need 14. A range that cannot be read in full fails as a whole.
    EXPECT_EQ(FL73(h, 4, 5, 5), -1); // the file ends before the fifth value
    EXPECT_EQ(FL73(h, -2, 1, 5), -1);
    EXPECT_EQ(FL73(h, 4, 0, 5), -1);
    _lclose(h);
}

// ---- Appending and splitting ---------------------------------------------------------------

TEST_F(Files, AppendTextsAndFiles) {
    // The log does not exist yet: the first call creates it, the second adds to its end. A missing
    // folder is not created.
    EXPECT_EQ(FILE_AppendString(Eng("log.txt").c_str(), "one"), 1);
    EXPECT_EQ(FILE_AppendString(Eng("log.txt").c_str(), "+two"), 1);
    EXPECT_EQ(Bytes("log.txt"), "one+two");
    EXPECT_EQ(FILE_AppendString(Eng("none\\log.txt").c_str(), "x"), 0);

    Put("part.txt", "PART");
    HFILE h = Open("log.txt", OF_READWRITE);
    // The handle has just been opened and stands at 0, yet "PART" lands behind "one+two", so the
    // function goes to the end before it writes.
    EXPECT_EQ(FILE_AppendFile(h, Eng("part.txt").c_str()), 1);
    EXPECT_EQ(FILE_AppendFile(h, Eng("missing.txt").c_str()), 0);
    _lclose(h);
    EXPECT_EQ(Bytes("log.txt"), "one+twoPART");

    // The first name is the file that grows, the second the one that is read. Swapped arguments
    // would change log.txt instead.
    EXPECT_EQ(FILE_AppendFileToFile(Eng("part.txt").c_str(), Eng("log.txt").c_str()), 1);
    EXPECT_EQ(Bytes("part.txt"), "PARTone+twoPART");
    // A file appended to itself is copied once.
    EXPECT_EQ(FILE_AppendFileToFile(Eng("part.txt").c_str(), Eng("part.txt").c_str()), 1);
    // 15 bytes became 30. Copying until the end of the file is reached would keep meeting the
    // bytes it had just added.
    EXPECT_EQ(Bytes("part.txt"), "PARTone+twoPARTPARTone+twoPART");
    EXPECT_EQ(FILE_AppendFileToFile(Eng("missing.txt").c_str(), Eng("log.txt").c_str()), 0);
}

TEST_F(Files, SplitKeepsTheHeadAndWritesTheRest) {
    Put("whole.bin", "0123456789");
    EXPECT_EQ(FILE_Split(Eng("whole.bin").c_str(), Eng("rest.bin").c_str(), 4), 1);
    EXPECT_EQ(Bytes("whole.bin"), "0123");
    EXPECT_EQ(Bytes("rest.bin"), "456789");

    // A split point past the end is accepted: the head keeps its 4 bytes, and the rest file is
    // emptied of the "456789" from the split before.
    EXPECT_EQ(FILE_Split(Eng("whole.bin").c_str(), Eng("rest.bin").c_str(), 99), 1);
    EXPECT_EQ(Bytes("whole.bin"), "0123");
    EXPECT_EQ(Bytes("rest.bin"), "");

    // The rest cannot be written: the file keeps all its bytes.
    EXPECT_EQ(FILE_Split(Eng("whole.bin").c_str(), Eng("none\\rest.bin").c_str(), 1), 0);
    EXPECT_EQ(Bytes("whole.bin"), "0123");
    EXPECT_EQ(FILE_Split(Eng("missing.bin").c_str(), Eng("rest.bin").c_str(), 1), 0);
    EXPECT_EQ(FILE_Split(Eng("whole.bin").c_str(), Eng("rest.bin").c_str(), -1), 0);
}

TEST_F(Files, MapAWholeFile) {
    Put("map.bin", "hello map");
    HANDLE file = 0, mapping = 0;
    DWORD size = 0;
    void* view = FILE_MapToMemory(Eng("map.bin").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  PAGE_READONLY, FILE_MAP_READ, &file, &mapping, &size);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(file, 0u);
    EXPECT_NE(mapping, 0u);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::string(static_cast<const char*>(view), size), "hello map");
    EXPECT_EQ(FILE_Unmap(view, file, mapping), 1);
    // Both handles are closed: the file can be deleted.
    EXPECT_TRUE(DeleteFileA(Eng("map.bin").c_str()));

    // Filled with a non-zero value to show that a refused call sets both handles to 0. Here the
    // size pointer is null, which makes the call fail although the file could be mapped.
    file = mapping = 5;
    EXPECT_EQ(FILE_MapToMemory(Eng("map.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, PAGE_READONLY,
                               FILE_MAP_READ, &file, &mapping, nullptr),
              nullptr);
    EXPECT_EQ(file, 0u);
    EXPECT_EQ(mapping, 0u);
}

// ---- Copying and moving ------------------------------------------------------------------

TEST_F(Files, CopyOverAnotherFile) {
    Put("src.txt", "new");
    Put("dst.txt", "old contents");
    EXPECT_EQ(FL1(Eng("src.txt").c_str(), Eng("dst.txt").c_str()), 1);
    // The old target was longer than the source, so bytes left over from it would show here if it
    // were not truncated.
    EXPECT_EQ(Bytes("dst.txt"), "new");
    EXPECT_EQ(FL1(Eng("src.txt").c_str(), Eng("src.txt").c_str()), 1);
    EXPECT_EQ(Bytes("src.txt"), "new");
    EXPECT_EQ(FL1(Eng("missing.txt").c_str(), Eng("dst.txt").c_str()), 0);
    // The same file under another spelling is not copied onto itself.
    EXPECT_EQ(FL1(Eng("src.txt").c_str(), Eng("SRC.TXT").c_str()), 1);
    // Opening a file as its own target would empty it before it was read, so the comparison has to
    // see through the difference in case.
    EXPECT_EQ(Bytes("src.txt"), "new");
}

TEST_F(Files, MoveBetweenTwoDrives) {
    Put("e/a.txt", "moved");
    Put("f/b.txt", "replaced");
    // Two letters stand for two folders inside the same test folder, so the move crosses drives
    // while TearDown can still remove everything.
    platform::SetDriveRoot('E', Host("e"));
    platform::SetDriveRoot('F', Host("f"));
    EXPECT_EQ(FILE_Move("E:\\a.txt", "F:\\b.txt"), 1);
    EXPECT_FALSE(Exists("e/a.txt"));
    EXPECT_EQ(Bytes("f/b.txt"), "moved");
    EXPECT_TRUE(Boxes().empty());
}

// The copy-and-delete road needs two filesystems; the shared memory folder usually is one.
TEST_F(Files, MoveToAnotherFilesystemCopiesAndDeletes) {
    std::error_code error;
    std::filesystem::path other = "/dev/shm";
    struct stat here {
    }, there{};
    // Different device numbers mean different filesystems, between which a plain rename cannot
    // work. Without a second, writable one the test would not reach the copy, so it is skipped.
    if (stat(dir_.c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second filesystem to move to";
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path folder = other / ("orvex-move-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    platform::SetDriveRoot('G', folder.string());
    Put("a.txt", "across");
    int moved = FILE_Move(Eng("a.txt").c_str(), "G:\\b.txt");
    // Read before the folder is removed, and removed before the checks: this folder lies outside
    // the test folder, so TearDown would not delete it.
    const std::string bytes = testsupport::ReadHostFile((folder / "b.txt").string());
    std::filesystem::remove_all(folder, error);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(bytes, "across");
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(Files, MoveFailuresKeepBothFiles) {
    Put("a.txt", "source");
    Put("b.txt", "target");
    // Onto itself: nothing is deleted.
    EXPECT_EQ(FILE_Move(Eng("a.txt").c_str(), Eng("a.txt").c_str()), 1);
    // Deleting the target to make room would delete the source here, since both spellings name one
    // file.
    EXPECT_EQ(FILE_Move(Eng("a.txt").c_str(), Eng("A.TXT").c_str()), 1);
    EXPECT_EQ(Bytes("a.txt"), "source");
    EXPECT_TRUE(Boxes().empty());

    // No source: the target stays, and the box names both.
    EXPECT_EQ(FILE_Move(Eng("missing.txt").c_str(), Eng("b.txt").c_str()), 0);
    // The target survives, so it must not be removed before the source is known to be there.
    EXPECT_EQ(Bytes("b.txt"), "target");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Déplacement de " + Eng("missing.txt") + " vers " + Eng("b.txt") + " impossible.");
    EXPECT_EQ(Boxes()[0].caption, "Erreur");
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconError);

    // Nowhere to go: the source stays.
    Boxes().clear();
    EXPECT_EQ(FILE_Move(Eng("a.txt").c_str(), Eng("none\\b.txt").c_str()), 0);
    EXPECT_EQ(Bytes("a.txt"), "source");
    EXPECT_EQ(Boxes().size(), 1u);
}

} // namespace
