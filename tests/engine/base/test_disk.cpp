// Folders: clearing, removing and emptying them, finding a file among the engine's folders,
// and the probe of a catalogue's header.
#include "test_file_support.h"

#include "engine/base/disk.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_probe.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using DiskFolders = filetest::FileTest;

// Exercises the folder functions on real files under a test folder, then the header probe on
// catalogue files built byte by byte. Tests lay out a tree with Put, call the engine with the Eng
// form of the path and look at what is left on the host side. Results are 1 for success and 0 for
// failure, and a failure can come after part of the work is done, so the tests check the surviving
// files as well as the result.
TEST_F(DiskFolders, ClearMatchingFilesOnly) {
    Put("f/a.txt", "a");
    Put("f/b.txt", "b");
    Put("f/c.dat", "c");
    Put("f/sub/d.txt", "d");
    EXPECT_EQ(DISK_ClearDirectory(Eng("f").c_str(), "*.txt"), 1);
    EXPECT_FALSE(Exists("f/a.txt"));
    EXPECT_FALSE(Exists("f/b.txt"));
    EXPECT_TRUE(Exists("f/c.dat"));
    EXPECT_TRUE(Exists("f/sub/d.txt"));                           // sub-folders are not walked
    EXPECT_EQ(DISK_ClearDirectory(Eng("f").c_str(), "*.txt"), 1); // nothing left to delete
    // A folder that does not exist counts as already clear.
    EXPECT_EQ(DISK_ClearDirectory(Eng("missing").c_str(), "*.*"), 1);
}

TEST_F(DiskFolders, ClearStopsAtTheFirstFailure) {
    Put("f/a.txt", "a");
    Put("f/b.txt", "b");
    Put("f/c.txt", "c");
    // Held open without sharing, b.txt cannot be deleted. The call has then removed a.txt and does
    // not go on to c.txt.
    HFILE holder = _lopen(Eng("f\\b.txt").c_str(), OF_READ | OF_SHARE_EXCLUSIVE);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(DISK_ClearDirectory(Eng("f").c_str(), "*.*"), 0);
    EXPECT_FALSE(Exists("f/a.txt"));
    EXPECT_TRUE(Exists("f/b.txt"));
    EXPECT_TRUE(Exists("f/c.txt")); // the listing order is the name order
    _lclose(holder);
}

TEST_F(DiskFolders, RemoveATree) {
    Put("t/a.txt", "a");
    Put("t/sub/b.txt", "b");
    Put("t/sub/deeper/c.txt", "c");
    MakeFolder("t/empty");
    EXPECT_EQ(DISK_RemoveDirectory(Eng("t").c_str()), 1);
    EXPECT_FALSE(Exists("t"));

    // A sub-folder with a dot in its name is not removed, so neither is the folder.
    Put("u/v.2/x.txt", "x");
    Put("u/y.txt", "y");
    EXPECT_EQ(DISK_RemoveDirectory(Eng("u").c_str()), 0);
    // A result of 0 does not mean that nothing changed: y.txt is already gone and is not brought
    // back.
    EXPECT_FALSE(Exists("u/y.txt"));
    EXPECT_TRUE(Exists("u/v.2/x.txt"));
}

TEST_F(DiskFolders, RemoveATreeLeavesWhatALinkPointsTo) {
    Put("outside/keep.txt", "keep");
    Put("t/a.txt", "a");
    // The link looks like a sub-folder of t. The link itself has to go for t to be removable, but
    // walking through it would delete keep.txt.
    std::filesystem::create_directory_symlink(Host("outside"), Host("t/link"));
    EXPECT_EQ(DISK_RemoveDirectory(Eng("t").c_str()), 1);
    EXPECT_FALSE(Exists("t"));
    EXPECT_EQ(Bytes("outside/keep.txt"), "keep");
}

TEST_F(DiskFolders, CreateEmptyFolders) {
    EXPECT_EQ(DISK_CreateEmptyDirectory(Eng("new").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Host("new")));
    Put("new/a.txt", "a");
    Put("new/sub/b.txt", "b");
    EXPECT_EQ(DISK_CreateEmptyDirectory(Eng("new").c_str()), 1);
    EXPECT_FALSE(Exists("new/a.txt"));
    EXPECT_TRUE(Exists("new/sub/b.txt")); // only the folder's own files go
    // Only the last folder of a path is created; here its parent "none" is missing.
    EXPECT_EQ(DISK_CreateEmptyDirectory(Eng("none\\new").c_str()), 0);
    // A plain file that already has the name makes the call fail and keeps its content.
    Put("file", "f");
    EXPECT_EQ(DISK_CreateEmptyDirectory(Eng("file").c_str()), 0);
    EXPECT_EQ(Bytes("file"), "f");
}

TEST_F(DiskFolders, FindAFileAmongTheEngineFolders) {
    Put("engine/orvex.ini", "i");
    Put("engine/a.b/x.txt", "in a dotted folder");
    Put("engine/data/x.txt", "data");
    Put("engine/zz/x.txt", "zz");
    Put("engine/zz/only.txt", "zz");
    Put("engine/zz/deeper/deep.txt", "deep");
    orvex::SetEngineModuleFolder(Eng("engine").c_str());
    // The search takes the part after the last backslash and tries it in the engine folder's
    // direct sub-folders. For "Q:\elsewhere\x.txt" that is "x.txt": a.b comes first by name but is
    // passed over for its dot, data has the file, and zz is not needed.
    struct Case {
        const char* name;
        int found;
        std::string out;
        const char* why;
    } cases[] = {
        {"Q:\\elsewhere\\x.txt", 1, Eng("engine\\data\\x.txt"), "the first sub-folder by name"},
        {"Q:\\elsewhere\\only.txt", 1, Eng("engine\\zz\\only.txt"), "a later sub-folder"},
        {"T:\\engine\\orvex.ini", 1, Eng("engine\\orvex.ini"), "the name itself exists"},
        {"x.txt", 0, "", "a name without a backslash is not searched"},
        {"Q:\\x\\orvex.ini", 0, "", "the engine folder itself is not searched"},
        {"Q:\\x\\deep.txt", 0, "", "one level of sub-folders only"},
        {"Q:\\x\\nothing.txt", 0, "", "nowhere"},
        {"Q:\\x\\..", 0, "", "a name that leaves the folders"},
        {"Q:\\x\\a/../../engine/orvex.ini", 0, "", "a separator in the file name"},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a failed search empties the buffer rather than leaving it
        // as it was.
        char out[MAX_PATH] = "junk";
        EXPECT_EQ(FL72(c.name, out), c.found) << c.why;
        EXPECT_EQ(std::string(out), c.out) << c.why;
    }
}

// ---- Catalogue header probe --------------------------------------------------------------

std::string CatalogueHeader(uint16_t format, uint16_t version, uint32_t extendedFlags,
                            size_t size = kCatalogHeaderSize, uint16_t magic = 0xFEDC) {
    // The header is built at full size and cut only at the end, so the fields can be stored
    // whatever the size asked for. That size must not exceed kCatalogHeaderSize, or the string
    // would read past the vector.
    std::vector<uint8_t> h(kCatalogHeaderSize, 0);
    std::memcpy(&h[0], &magic, 2);
    std::memcpy(&h[2], &format, 2);
    std::memcpy(&h[1272], &version, 2);
    // Offset 1330 is not a multiple of 4, hence memcpy rather than a store through a pointer.
    std::memcpy(&h[1330], &extendedFlags, 4);
    return std::string(reinterpret_cast<const char*>(h.data()), size);
}

TEST_F(DiskFolders, CatalogueHeaderProbe) {
    // The flag follows the lowest bit of the extended flags: 0x40 gives 0 and 0x41 gives 1. The
    // size limit lies between 1617 bytes, refused, and 1618, accepted.
    struct Case {
        const char* what;
        std::string bytes;
        int valid;
        int flag;
    } cases[] = {
        {"sound", CatalogueHeader(6, 43, 0x40), 1, 0},
        {"closed", CatalogueHeader(6, 43, 0x41), 1, 1},
        {"format 4, least size", CatalogueHeader(4, 43, 0x01, 1618), 1, 1},
        {"too short", CatalogueHeader(6, 43, 0, 1617), 0, 0},
        {"format 3", CatalogueHeader(3, 43, 0), 0, 0},
        {"other magic", CatalogueHeader(6, 43, 0x01, kCatalogHeaderSize, 0xFEDD), 0, 0},
        {"version 28 loses its extended flags", CatalogueHeader(6, 28, 0x01), 1, 0},
        {"version 29 keeps them", CatalogueHeader(6, 29, 0x01), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("probe.cat", c.bytes);
        // A value the probe does not produce, so that the 0 expected for a refused file proves the
        // flag was written there too.
        int flag = 77;
        EXPECT_EQ(CATALOG_CheckFileHeader(Eng("probe.cat").c_str(), &flag), c.valid);
        EXPECT_EQ(flag, c.flag);
    }
    // A marked header loses the same stretch.
    std::string marked = CatalogueHeader(6, 43, 0x01);
    // Version 43 would keep its flags, so the 0 below comes from this byte alone.
    marked[1616] = 1;
    Put("probe.cat", marked);
    int flag = 77;
    EXPECT_EQ(CATALOG_CheckFileHeader(Eng("probe.cat").c_str(), &flag), 1);
    EXPECT_EQ(flag, 0);
    // The flag is optional: the result is the same without it.
    EXPECT_EQ(CATALOG_CheckFileHeader(Eng("probe.cat").c_str(), nullptr), 1);
    EXPECT_EQ(CATALOG_CheckFileHeader(Eng("missing.cat").c_str(), &flag), 0);
    EXPECT_EQ(CATALOG_CheckFileHeader(nullptr, &flag), 0);
    EXPECT_TRUE(filetest::Boxes().empty());
}

} // namespace
