/*
 * Runs print jobs on virtual PDF printers and compares the files, the job log and the message
 * boxes with what is expected. The fixture adds a small printer and an owner window; a test opens
 * a context by printer name, passes it to PRN5 for pages drawn by a callback or to PRN6 for plain
 * text, deletes it and then reads the PDF named after the job. The last tests follow the chosen
 * printer through the ini file and the set-up dialog. That choice is shared by the whole program,
 * so it is reset before and after each test, and g_calls has to be cleared before a job whose
 * pages are checked.
 */
#include "engine/base/print.h"

#include "../../platform/gdi/test_printer_pdf.h"
#include "engine/base/hooks.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/message.h"
#include "test_dialog_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class Print : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        dlgtest::DialogTest::SetUp();
        // Printers and the choice left by an earlier test go first; otherwise PRN2 could open a
        // printer that a previous test had picked.
        platform::ResetPrinters();
        orvex::ResetPrint();
        owner_ = CreateWindowExA(0, "Static", "Plan", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0,
                                 0, nullptr);
        ASSERT_NE(owner_, 0u);
        // A small 72 dpi page keeps the jobs quick: one pixel is one point.
        platform::PrinterDesc small;
        small.name = "Small";
        small.dpi = 72;
        small.pageWidth = 300;
        small.pageHeight = 200;
        // Without margins the printable width is the full 300 pixels, and pixel (0, 0) is the
        // corner of the page.
        small.marginPixels = 0;
        ASSERT_TRUE(platform::AddPrinter(small));
    }
    void TearDown() override {
        orvex::ResetPrint();
        platform::ResetPrinters();
        // An empty provider replaces whatever the print dialog was using, before the base class
        // takes down the rest.
        platform::ui::SetPrinterProvider({});
        dlgtest::DialogTest::TearDown();
    }
    // Unfinished ".part" files are listed too, so an empty list means that a cancelled job left
    // neither a document nor a fragment behind.
    std::vector<std::string> Pdfs() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(platform::PrinterFolder()))
            if (e.path().extension() == ".pdf" || e.path().extension() == ".part")
                out.push_back(e.path().filename().string());
        return out;
    }
    // The last line belongs to the most recent job. With no log, or an empty one, the result is an
    // empty string.
    std::string LastLogLine() {
        std::ifstream in(platform::PrinterJobLog());
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        return last;
    }
    pdftest::Document Job(const char* name) {
        return pdftest::Read(platform::PrinterFolder() + "/" + name + ".pdf");
    }
    HWND owner_ = 0;
};

// ---- Page loop ----

struct PageCalls {
    std::vector<int> pages;
    // Pages count from 0, so -1 matches no page and switches the cancellation off.
    int cancelAt = -1;     // the callback returns 0 on this page
    int userCancelAt = -1; // the user presses Cancel (a posted command) on this page
    // Starts as true and is combined with what DrawPage sees, so one page with an enabled owner
    // makes it false for the whole job.
    bool ownerDisabled = true;
    std::string dialogItems;
};
PageCalls g_calls;

HWND FindCancelDialog() {
    struct Search {
        HWND found = 0;
    } search;
    // A lambda without captures is needed to pass as a plain callback, so the result travels
    // through the LPARAM. Returning TRUE goes on through the remaining windows, and 0 is returned
    // when no title matches.
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = platform::LParamPointer<Search>(data);
            if (dlgtest::Text(w) == "Impression en cours") s->found = w;
            return TRUE;
        },
        &search);
    return search.found;
}

int DrawPage(HWND owner, HDC dc, int reserved, int page) {
    EXPECT_EQ(reserved, 0);
    g_calls.pages.push_back(page);
    g_calls.ownerDisabled = g_calls.ownerDisabled && !IsWindowEnabled(owner);
    // A job started without the dialog finds none here and skips both the text and the user's
    // cancellation.
    if (HWND dialog = FindCancelDialog()) {
        g_calls.dialogItems = dlgtest::ItemText(dialog, 200);
        // The command is posted, not sent: it waits in the queue until the print job handles
        // messages, so the callback still finishes this page. That is why the page of the
        // cancellation appears among the recorded pages.
        if (page == g_calls.userCancelAt) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    // One blue pixel in the column with the page's number lets the tests recognise the page in the
    // PDF.
    SetPixel(dc, page, 0, RGB(0, 0, 255));
    return page == g_calls.cancelAt ? 0 : 1;
}

TEST_F(Print, PageLoopPrintsEveryPageUnderTheCancelDialog) {
    HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    g_calls = {};
    char name[] = "Devis 12";
    ASSERT_EQ(PRN5(dc, owner_, DrawPage, 3, name, 1), 1);
    EXPECT_EQ(g_calls.pages, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(g_calls.ownerDisabled);
    // Item 200 of the dialog shows the name of the document.
    EXPECT_EQ(g_calls.dialogItems, "Devis 12");
    EXPECT_TRUE(IsWindowEnabled(owner_)); // given back
    EXPECT_EQ(FindCancelDialog(), 0u);    // and the dialog is gone
    DeleteDC(dc);
    pdftest::Document pdf = Job("Devis 12");
    ASSERT_EQ(pdf.error, "");
    ASSERT_EQ(pdf.pageCount, 3);
    // Page 2 has its own mark in column 2 but not page 1's mark in column 1, so drawing does not
    // carry over from page to page.
    EXPECT_EQ(pdf.pages[2].At(2, 0), uint32_t(RGB(0, 0, 255)));
    EXPECT_EQ(pdf.pages[2].At(1, 0), 0xFFFFFFu);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

TEST_F(Print, PageLoopWithoutPagesMakesAnEmptyDocument) {
    HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    char name[] = "vide";
    // With a page count of 0 the callback is not needed and may be null. The job still succeeds,
    // and its log line holds the name, 0 pages and the file.
    EXPECT_EQ(PRN5(dc, owner_, nullptr, 0, name, 0), 1);
    DeleteDC(dc);
    pdftest::Document pdf = Job("vide");
    ASSERT_EQ(pdf.error, "");
    EXPECT_EQ(pdf.pageCount, 0);
    EXPECT_NE(LastLogLine().find("\tvide\t0\tvide.pdf"), std::string::npos);
}

TEST_F(Print, CancelledJobsAreNotReportedAsPrinted) {
    struct Case {
        const char* what;
        int cancelAt;
        int userCancelAt;
        int withDialog;
        std::vector<int> pages;
    } cases[] = {
        {"callback, with dialog", 1, -1, 1, {0, 1}},
        {"callback, without dialog", 0, -1, 0, {0}},
        {"user in the cancel dialog", -1, 1, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
        // The record is a global and would still hold the pages of the previous case.
        g_calls = {};
        g_calls.cancelAt = c.cancelAt;
        g_calls.userCancelAt = c.userCancelAt;
        char name[] = "stop";
        // Cleared first, so that ERROR_CANCELLED can be credited to this job and not to the case
        // before it.
        SetLastError(0);
        EXPECT_EQ(PRN5(dc, owner_, DrawPage, 5, name, c.withDialog), 0);
        EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
        EXPECT_EQ(g_calls.pages, c.pages);
        EXPECT_TRUE(Pdfs().empty());
        EXPECT_NE(LastLogLine().find("\tstop\t"), std::string::npos);
        EXPECT_NE(LastLogLine().find("cancelled"), std::string::npos);
        EXPECT_TRUE(orvex::MessageBoxLog().empty()); // a cancellation is no error
        EXPECT_TRUE(IsWindowEnabled(owner_));
        EXPECT_EQ(FindCancelDialog(), 0u);
        // The context can print again.
        char again[] = "again";
        // Printing on the same context shows that the cancelled job was closed properly and did
        // not stay open.
        EXPECT_EQ(PRN5(dc, owner_, nullptr, 0, again, 0), 1);
        DeleteDC(dc);
        // The next case expects a folder without any PDF, so the file of the second job has to go.
        fs::remove(platform::PrinterFolder() + "/again.pdf");
    }
}

TEST_F(Print, StartFailureShowsTheSystemErrorThenTheWarning) {
    // A memory context cannot start a document, so PRN5 gives up before the first callback. Two
    // boxes follow, first the system's error and then the program's own warning.
    HDC memory = CreateCompatibleDC(0); // not a printer
    char name[] = "x";
    g_calls = {};
    EXPECT_EQ(PRN5(memory, owner_, DrawPage, 2, name, 1), 0);
    EXPECT_TRUE(g_calls.pages.empty());
    auto boxes = orvex::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Impression annulée");
    EXPECT_EQ(boxes[1].text, "Impossible de commencer l'impression !");
    // The log is emptied so that the two boxes counted next are those of PRN6.
    orvex::ClearMessageBoxLog();
    char text[] = "a";
    EXPECT_EQ(PRN6(memory, owner_, text, name), 0);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 2u);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    DeleteDC(memory);
}

// ---- Text printing ----

// A printer whose default font gives exactly `lines` lines a page (and a 300-pixel line).
int LineHeight() {
    HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    DeleteDC(dc);
    return tm.tmHeight + tm.tmExternalLeading;
}

void AddLinesPrinter(const char* name, int lines, int lineHeight) {
    platform::PrinterDesc p;
    p.name = name;
    p.dpi = 72;
    p.pageWidth = 300;
    // Two more rows are added, one blank and one for the footer. The spare half row does not
    // change the count: for 60 lines the page is 62.5 rows high, the division gives 62, and taking
    // off 2 leaves 60.
    p.pageHeight = (lines + 2) * lineHeight + lineHeight / 2;
    p.marginPixels = 0;
    ASSERT_TRUE(platform::AddPrinter(p));
}

// The lines "0" to "11" joined by CR LF, as one text (the job's text is writable).
std::string TwelveLines() {
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += (i ? "\r\n" : "") + std::to_string(i);
    return lines;
}

// PRN6 takes a writable buffer, and the closing zero has to be added because the string's range
// does not include it.
std::vector<char> WritableText(const std::string& text) {
    std::vector<char> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// The page as it should look: the lines from the top, the footer under them.
std::vector<uint8_t> ExpectedPage(const char* printer, const std::vector<std::string>& lines,
                                  int linesPerPage, const std::string& footer) {
    HDC dc = CreateDCA(nullptr, printer, nullptr, nullptr);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int lh = tm.tmHeight + tm.tmExternalLeading;
    for (size_t i = 0; i < lines.size(); ++i)
        TextOutA(dc, 0, lh * int(i), lines[i].data(), int(lines[i].size()));
    // The footer is centred in whole columns of the widest character. With 30 columns and a footer
    // of 10 characters it starts at column (30 - 10) / 2 = 10.
    int columns = GetDeviceCaps(dc, HORZRES) / tm.tmMaxCharWidth;
    int x = (columns - int(footer.size())) / 2 * tm.tmMaxCharWidth;
    // Text fills rows 0 to linesPerPage - 1 and the next row stays blank, so with 60 lines the
    // footer stands in row 61.
    TextOutA(dc, x, lh * (linesPerPage + 1), footer.data(), int(footer.size()));
    DIBSECTION ds{};
    GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof ds, &ds);
    std::vector<uint8_t> rgb;
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    for (int y = 0; y < ds.dsBm.bmHeight; ++y) {
        // The rows are stored from the bottom up, so on a page 200 pixels high y = 0 is row 199.
        // The step is bmWidthBytes because rows can carry padding bytes.
        const uint8_t* row = bits + size_t(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes;
        for (int x2 = 0; x2 < ds.dsBm.bmWidth; ++x2) {
            // The bitmap holds blue, green, red; the bytes are turned round to match the order of
            // the PDF page. The copy is complete before DeleteDC.
            rgb.push_back(row[x2 * 3 + 2]);
            rgb.push_back(row[x2 * 3 + 1]);
            rgb.push_back(row[x2 * 3]);
        }
    }
    DeleteDC(dc);
    return rgb;
}

TEST_F(Print, ThreeLinesOnASixtyLinePageMakeOnePageWithItsFooter) {
    int lh = LineHeight();
    ASSERT_GT(lh, 0);
    AddLinesPrinter("Lines60", 60, lh);
    HDC dc = CreateDCA(nullptr, "Lines60", nullptr, nullptr);
    // Checks the page height first, so that a later mismatch is not caused by a page of another
    // length.
    ASSERT_EQ(GetDeviceCaps(dc, VERTRES) / lh - 2, 60);
    char text[] = "Meuble bas\r\nPlan de travail\r\nEvier";
    const std::string before = text;
    char name[] = "liste";
    ASSERT_EQ(PRN6(dc, owner_, text, name), 1);
    EXPECT_EQ(std::string(text), before); // the caller's CRs are all there
    DeleteDC(dc);
    pdftest::Document pdf = Job("liste");
    ASSERT_EQ(pdf.error, "");
    ASSERT_EQ(pdf.pageCount, 1);
    EXPECT_EQ(pdf.pages[0].rgb, ExpectedPage("Lines60", {"Meuble bas", "Plan de travail", "Evier"},
                                             60, "Page : 1/1"));
    // The comparison does tell footers apart.
    EXPECT_NE(pdf.pages[0].rgb, ExpectedPage("Lines60", {"Meuble bas", "Plan de travail", "Evier"},
                                             60, "Page : 1/2"));
}

TEST_F(Print, OnlyALineFeedAfterACarriageReturnIsSkipped) {
    int lh = LineHeight();
    AddLinesPrinter("Lines5", 5, lh);
    HDC dc = CreateDCA(nullptr, "Lines5", nullptr, nullptr);
    // The lone CR ends "un" without swallowing the d of "deux", while CR LF counts as a single
    // break. Three lines come out, with no empty one between them.
    char text[] = "un\rdeux\r\ntrois";
    char name[] = "cr";
    ASSERT_EQ(PRN6(dc, owner_, text, name), 1);
    DeleteDC(dc);
    pdftest::Document pdf = Job("cr");
    ASSERT_EQ(pdf.pageCount, 1);
    EXPECT_EQ(pdf.pages[0].rgb, ExpectedPage("Lines5", {"un", "deux", "trois"}, 5, "Page : 1/1"));
}

TEST_F(Print, TextRunsOverPagesAndALowPageStillHoldsOneLine) {
    int lh = LineHeight();
    AddLinesPrinter("Lines5", 5, lh);
    HDC dc = CreateDCA(nullptr, "Lines5", nullptr, nullptr);
    std::vector<char> text = WritableText(TwelveLines());
    char name[] = "long";
    ASSERT_EQ(PRN6(dc, owner_, text.data(), name), 1);
    DeleteDC(dc);
    pdftest::Document pdf = Job("long");
    ASSERT_EQ(pdf.pageCount, 3); // 5 + 5 + 2 lines
    EXPECT_EQ(pdf.pages[2].rgb, ExpectedPage("Lines5", {"10", "11"}, 5, "Page : 3/3"));

    // A page lower than three lines: one line a page, never a division by nothing.
    platform::PrinterDesc low{"Low", "pdf", "PDF:", 72, DMPAPER_A4, DMORIENT_PORTRAIT, 0, 300, lh};
    ASSERT_TRUE(platform::AddPrinter(low));
    dc = CreateDCA(nullptr, "Low", nullptr, nullptr);
    char three[] = "a\r\nb\r\nc";
    char lowName[] = "low";
    ASSERT_EQ(PRN6(dc, owner_, three, lowName), 1);
    DeleteDC(dc);
    EXPECT_EQ(Job("low").pageCount, 3);
}

TEST_F(Print, CancelledTextJobLeavesTheTextAsItWas) {
    int lh = LineHeight();
    AddLinesPrinter("Lines5", 5, lh);
    HDC dc = CreateDCA(nullptr, "Lines5", nullptr, nullptr);
    const std::string lines = TwelveLines();
    std::vector<char> text = WritableText(lines);
    // The user presses Cancel before the first page ends.
    platform::ui::SetEventListener([](const platform::ui::Event& e) {
        if (e.kind == platform::ui::EventKind::ModelessDialog)
            PostMessageA(FindCancelDialog(), WM_COMMAND, IDCANCEL, 0);
    });
    char name[] = "coupé";
    SetLastError(0);
    EXPECT_EQ(PRN6(dc, owner_, text.data(), name), 0);
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    // Taken out before the checks, so later dialogs do not get a Cancel of their own.
    platform::ui::SetEventListener(nullptr);
    EXPECT_EQ(std::string(text.data()), lines);
    EXPECT_TRUE(Pdfs().empty());
    // The log counts the one page that had been begun, followed by the word cancelled.
    EXPECT_NE(LastLogLine().find("\t1\tcancelled"), std::string::npos) << LastLogLine();
    DeleteDC(dc);
}

// ---- The chosen printer ----

std::string DeviceOf(HGLOBAL names) {
    const char* p = static_cast<const char*>(GlobalLock(names));
    DEVNAMES dn;
    // The block starts with a DEVNAMES header whose offsets count characters from the start of the
    // block. The name is copied out before the unlock, since the pointer should not be used
    // afterwards.
    std::memcpy(&dn, p, sizeof dn);
    std::string out = p + dn.wDeviceOffset;
    GlobalUnlock(names);
    return out;
}

short OrientationOf(HGLOBAL mode) {
    // The value is read while the block is locked and returned after the unlock.
    short o = static_cast<DEVMODEA*>(GlobalLock(mode))->dmOrientation;
    GlobalUnlock(mode);
    return o;
}

TEST_F(Print, ChoiceIsSavedAndRestoredFromTheIniFile) {
    std::string ini = dir_ + "/app.ini";
    // Nothing chosen: nothing written.
    EXPECT_EQ(PRINTER_SaveAppDefault(ini.c_str(), "Print", "Printer"), 0);
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(PRINTER_LoadAppDefault(ini.c_str(), "Print", "Printer"), 0); // absent

    // The first context takes the default printer as the choice.
    HDC dc = PRN2();
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2380);
    DeleteDC(dc);
    ASSERT_NE(orvex::PrinterDevNames(), 0u);
    EXPECT_EQ(DeviceOf(orvex::PrinterDevNames()), "PDF");
    ASSERT_EQ(PRINTER_SaveAppDefault(ini.c_str(), "Print", "Printer"), 1);
    char value[64];
    GetPrivateProfileStringA("Print", "Printer", "", value, sizeof value, ini.c_str());
    // The stored text is the device name, a bar and the orientation digit, 1 for portrait and 2
    // for landscape.
    EXPECT_STREQ(value, "PDF|1");

    // Landscape comes back from the stored digit.
    WritePrivateProfileStringA("Print", "Printer", "pdf|2", ini.c_str());
    ASSERT_EQ(PRINTER_LoadAppDefault(ini.c_str(), "Print", "Printer"), 1);
    EXPECT_EQ(OrientationOf(orvex::PrinterDevMode()), DMORIENT_LANDSCAPE);
    dc = PRN2();
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);

    // Another printer is opened by name: its DEVMODE and names come from its record.
    WritePrivateProfileStringA("Print", "Printer", "Small|1", ini.c_str());
    ASSERT_EQ(PRINTER_LoadAppDefault(ini.c_str(), "Print", "Printer"), 1);
    HGLOBAL names = orvex::PrinterDevNames();
    const char* p = static_cast<const char*>(GlobalLock(names));
    DEVNAMES dn;
    std::memcpy(&dn, p, sizeof dn);
    // Eight bytes are the four 16-bit words of DEVNAMES, so the driver name begins right behind
    // the header.
    EXPECT_EQ(dn.wDriverOffset, 8);
    EXPECT_EQ(dn.wDefault, 0);
    EXPECT_STREQ(p + dn.wDriverOffset, "pdf");
    EXPECT_STREQ(p + dn.wDeviceOffset, "Small");
    EXPECT_STREQ(p + dn.wOutputOffset, "PDF:");
    GlobalUnlock(names);
    EXPECT_EQ(GlobalSize(orvex::PrinterDevMode()), 148u);
    dc = PRN2();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 300);
    DeleteDC(dc);

    // A printer that is gone leaves no choice; the next context is the default printer's.
    WritePrivateProfileStringA("Print", "Printer", "Disparue|1", ini.c_str());
    // A failed load does more than return 0: the earlier choice of "Small" is dropped as well, so
    // PRN2 falls back to the default printer with its width of 2380.
    EXPECT_EQ(PRINTER_LoadAppDefault(ini.c_str(), "Print", "Printer"), 0);
    EXPECT_EQ(orvex::PrinterDevNames(), 0u);
    dc = PRN2();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2380);
    DeleteDC(dc);
}

TEST_F(Print, SetUpDialogChangesTheChoice) {
    // The count is taken before a printer is chosen, so the blocks added later are those of the
    // choice.
    size_t blocks = platform::HeapLiveBlocks();
    platform::ui::QueuePrintAnswer({true, "Small", DMORIENT_LANDSCAPE});
    ASSERT_EQ(PRN0(owner_), 1);
    EXPECT_EQ(DeviceOf(orvex::PrinterDevNames()), "Small");
    EXPECT_EQ(OrientationOf(orvex::PrinterDevMode()), DMORIENT_LANDSCAPE);
    auto* e = platform::ui::LastEvent(platform::ui::EventKind::PrintDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->style, PD_PRINTSETUP | PD_SHOWHELP);
    // Cancelled: the choice stays.
    HGLOBAL names = orvex::PrinterDevNames();
    // No answer is queued, which the dialog treats as a cancellation.
    EXPECT_EQ(PRN0(owner_), 0);
    EXPECT_EQ(orvex::PrinterDevNames(), names);
    // Choosing again frees the blocks it replaces.
    platform::ui::QueuePrintAnswer({true, "PDF", 0});
    ASSERT_EQ(PRN0(owner_), 1);
    // A choice owns two blocks, its DEVMODE and its DEVNAMES. Had the second choice not freed
    // those of "Small", four would be left.
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks + 2);

    // The portrait default context leaves the choice alone.
    HDC dc = PRN21();
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2380);
    EXPECT_LT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);
    EXPECT_EQ(DeviceOf(orvex::PrinterDevNames()), "PDF");
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks + 2);
    // Resetting frees both blocks of the choice, which brings the count back to where the test
    // began.
    orvex::ResetPrint();
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

} // namespace
