/*
 * Drives the Windows common dialogs for files, folders and printing without a person at the
 * screen. A test queues the answer a user would give, calls the dialog function, then checks the
 * caller's record, the extended error and the event logged for the dialog. Answers must be queued
 * before the call and are used up in order; a dialog that finds none queued counts as cancelled.
 * The printing test also installs a set of printer callbacks, which is shared state and is cleared
 * again at its end.
 */
#include "user_fixture.h"

#include "platform/kernel/heap.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/message.h"

#include <cstring>

namespace {

using platform::ui::EventKind;

class CommonDialogs : public UserTest {
  protected:
    // The record keeps the caller's buffer pointer, so the buffer must outlive it. What the buffer
    // holds on entry is the proposed name, and the chosen path replaces it.
    OPENFILENAMEA Ofn(char* buffer, DWORD size) {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        // The filter is a list of name and pattern pairs ended by an empty string: the last
        // written \0 closes the pattern and the literal's own terminator closes the list.
        ofn.lpstrFilter = "Scènes\0*.scn\0Tous\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.lpstrInitialDir = "C:\\Cuisines";
        ofn.lpstrTitle = "Ouvrir";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        return ofn;
    }
};

TEST_F(CommonDialogs, OpenAnswersFromTheQueueAndFillsTheRecord) {
    char file[MAX_PATH] = "plan";
    char title[32] = {};
    OPENFILENAMEA ofn = Ofn(file, sizeof file);
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    platform::ui::QueueFileAnswer({true, "C:\\Cuisines\\Été\\plan.scn", 2});
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\Cuisines\\Été\\plan.scn");
    // The offset of "plan.scn": 3 for the drive, 8 + 1 for Cuisines and 3 + 1 for the accented
    // folder make 16, which holds when each accented letter takes one byte.
    EXPECT_EQ(ofn.nFileOffset, 16);
    EXPECT_STREQ(file + ofn.nFileExtension, "scn");
    // The record went in with filter 1; the queued answer's 2 must be written back, counting
    // filters from 1.
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_STREQ(title, "plan.scn");
    const auto* e = platform::ui::LastEvent(EventKind::OpenFileDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, "Ouvrir");
    EXPECT_EQ(e->text, "C:\\Cuisines");
    EXPECT_EQ(e->result, 1);
    EXPECT_EQ(e->answer, "C:\\Cuisines\\Été\\plan.scn");
}

TEST_F(CommonDialogs, CancelAndErrors) {
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn = Ofn(file, sizeof file);
    // Nothing queued: the user cancels, with no extended error.
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_NE(platform::ui::LastEvent(EventKind::SaveFileDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::SaveFileDialog)->result, 0);
    platform::ui::QueueFileAnswer({false, "", 1});
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // A buffer too small for the chosen path says how much it needs.
    char small[8] = {};
    // The path has 16 characters and needs 17 bytes with its terminator, so 8 cannot hold it.
    OPENFILENAMEA tiny = Ofn(small, sizeof small);
    platform::ui::QueueFileAnswer({true, "C:\\long\\name.scn", 1});
    EXPECT_FALSE(GetOpenFileNameA(&tiny));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD needed;
    // On this error the buffer's first two bytes hold the needed size as a WORD instead of text.
    // They are copied out because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, 2);
    EXPECT_EQ(needed, 17);
    OPENFILENAMEA bad = ofn;
    // Only the size differs from a record that works, so the refusal can come from nothing else.
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

TEST_F(CommonDialogs, DefaultExtensionIsAddedToABareName) {
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn = Ofn(file, sizeof file);
    ofn.lpstrDefExt = "scn";
    platform::ui::QueueFileAnswer({true, "D:\\plans\\cuisine", 1});
    // Both answers are queued ahead; the two calls below take them in this order.
    platform::ui::QueueFileAnswer({true, "D:\\plans.v2\\cuisine", 1});
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "D:\\plans\\cuisine.scn");
    // A dot in a folder name is no extension of the file.
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "D:\\plans.v2\\cuisine.scn");
    ofn.lpstrDefExt = nullptr;
    platform::ui::QueueFileAnswer({true, "D:\\plans\\cuisine", 1});
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    // With no default extension and no dot in the name, the extension offset points at the
    // terminating zero.
    EXPECT_EQ(ofn.nFileExtension, std::strlen(file));
}

// Once the browser window exists, asks it to select the starting folder. TRUE says the last
// argument is a path string and not an item list. The data arrives as a loan token, which
// LParamObject turns back into the pointer.
int BrowseCallback(HWND h, UINT m, LPARAM, LPARAM data) {
    if (m == BFFM_INITIALIZED)
        SendMessageA(h, BFFM_SETSELECTIONA, TRUE,
                     static_cast<const char*>(platform::LParamObject(data)));
    return 0;
}

TEST_F(CommonDialogs, FolderBrowserStartsWhereTheCallbackSaysAndNamesTheChoice) {
    const char initial[] = "C:\\Catalogues";
    // Lends the string out under a token that fits in lParam. The loan must stay alive through
    // both browse calls below, since the callback resolves the token while the dialog runs.
    platform::PointerLoan loan(initial, sizeof initial, typeid(char), false);
    char display[MAX_PATH] = {};
    BROWSEINFOA bi{};
    bi.pszDisplayName = display;
    bi.lpszTitle = "Choisir un dossier";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = BrowseCallback;
    bi.lParam = loan.token();
    platform::ui::QueueFolderAnswer(true, "C:\\Catalogues\\Meubles\\");
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&bi);
    ASSERT_NE(list, 0u);
    // The display name is the last folder alone, without the closing backslash, whereas the full
    // path below keeps it.
    EXPECT_STREQ(display, "Meubles");
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_STREQ(path, "C:\\Catalogues\\Meubles\\");
    ILFree(list);
    // Once freed, the same list value must no longer lead to a path.
    EXPECT_FALSE(SHGetPathFromIDListA(list, path));
    const auto* e = platform::ui::LastEvent(EventKind::FolderDialog);
    // This text can only have come from the callback's selection message, as the browse record has
    // no field for a starting folder.
    EXPECT_EQ(e->text, "C:\\Catalogues");
    EXPECT_EQ(e->caption, "Choisir un dossier");
    // Cancelled: nothing chosen, and the browser window is gone either way.
    EXPECT_EQ(SHBrowseForFolderA(&bi), 0u);
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

std::string DefaultPrinter() {
    return "Imprimante PDF";
}
// Makes a small zeroed block whose first short is the orientation, enough for the test to read
// back. The block is movable, so it must be locked to get a pointer and unlocked afterwards.
HGLOBAL MakeMode(const std::string&, short orientation, HGLOBAL) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    *static_cast<short*>(GlobalLock(h)) = orientation;
    GlobalUnlock(h);
    return h;
}
// A recognisable number, so that finding 55 in the record proves this callback supplied the
// context.
HDC MakeDC(HGLOBAL, HGLOBAL) {
    return 55;
}

TEST_F(CommonDialogs, PrintSetUpThroughTheDrawingLayersPrinters) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    platform::ui::SetPrinterProvider({}); // the engine's start-up installs one; start without
    EXPECT_FALSE(PrintDlgA(&pd));         // no printer layer installed
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
    platform::ui::SetPrinterProvider({DefaultPrinter, MakeMode, MakeDC});
    // Counted before the first successful call, which leaves two blocks with the caller: device
    // names and device mode.
    size_t blocks = platform::HeapLiveBlocks();
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(DeviceName(pd.hDevNames), "Imprimante PDF");
    // No context was asked for, as PD_RETURNDC is not among the flags yet.
    EXPECT_EQ(pd.hDC, 0u);
    // The set-up dialog: a queued answer picks another printer in landscape, with a context.
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    platform::ui::QueuePrintAnswer({true, "Traceur", 2});
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(DeviceName(pd.hDevNames), "Traceur");
    // 2 is landscape, carried from the queued answer through MakeMode into the new block.
    EXPECT_EQ(*static_cast<short*>(GlobalLock(pd.hDevMode)), 2);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(pd.hDC, 55u);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks + 2); // the old blocks were freed
    // Cancelled: the caller's blocks stay.
    HGLOBAL names = pd.hDevNames;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDevNames, names);
    ASSERT_NE(platform::ui::LastEvent(EventKind::PrintDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::PrintDialog)->text, "Traceur");
    // The blocks belong to the caller, even after a cancelled call, so the test frees both.
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    platform::ui::SetPrinterProvider({});
}

} // namespace
