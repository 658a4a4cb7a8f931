#include "platform/gdi/gdi.h"
#include "platform/gdi/pdf_writer.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"
#include "test_printer_pdf.h"
#include "tests/support/failing_flush.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Printer : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("prn");
        fs::create_directories(dir_ + "/settings");
        platform::SetSettingsFolder(dir_ + "/settings");
        platform::ResetPrinters();
    }
    void TearDown() override {
        platform::ResetPrinters();
        platform::ResetSettings();
        fs::remove_all(dir_);
    }
    std::vector<std::string> Jobs() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(platform::PrinterFolder()))
            if (e.path().extension() != ".log") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> LogLines() {
        std::ifstream in(platform::PrinterJobLog());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::string dir_;
};

DOCINFOA Doc(const char* name) {
    DOCINFOA d{};
    d.cbSize = sizeof d;
    d.lpszDocName = name;
    return d;
}

TEST_F(Printer, ContextHasThePageOfARealPrinter) {
    HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr); // names without regard to case
    ASSERT_NE(dc, 0u);
    struct Cap {
        int index;
        int value;
    } caps[] = {{TECHNOLOGY, DT_RASPRINTER}, {LOGPIXELSX, 300},      {LOGPIXELSY, 300},
                {PHYSICALWIDTH, 2480},       {PHYSICALHEIGHT, 3508}, {PHYSICALOFFSETX, 50},
                {PHYSICALOFFSETY, 50},       {HORZRES, 2380},        {VERTRES, 3408}};
    for (const Cap& c : caps)
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
    EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 202, 1); // the printable width in millimetres
    DeleteDC(dc);

    // Landscape Letter at 150 dpi through a DEVMODE.
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmPaperSize = DMPAPER_LETTER;
    mode.dmPrintQuality = 150;
    dc = CreateDCA("winspool", "PDF", "PDF:", &mode);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1650);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 1275);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 25);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1600);
    DeleteDC(dc);

    SetLastError(0);
    EXPECT_EQ(CreateDCA(nullptr, "Nowhere", nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(CreateDCA(nullptr, nullptr, nullptr, nullptr), 0u);
}

TEST_F(Printer, JobBecomesOnePdfWithItsPagesAndALogLine) {
    platform::PrinterDesc small;
    small.name = "Small";
    small.dpi = 72;
    small.pageWidth = 200;
    small.pageHeight = 100;
    small.marginPixels = 10;
    ASSERT_TRUE(platform::AddPrinter(small));
    HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    ASSERT_EQ(GetDeviceCaps(dc, HORZRES), 180);
    DOCINFOA doc = Doc("Plan: cuisine/étage");
    int job = StartDocA(dc, &doc);
    EXPECT_GT(job, 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR); // one job at a time on a context
    ASSERT_GT(StartPage(dc), 0);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 10, 20, 30, 40);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0); // the second page starts white again
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_EQ(EndDoc(dc), 1);
    EXPECT_EQ(EndPage(dc), SP_ERROR); // no job any more
    DeleteDC(dc);

    // The folder separators and colon of the document name never reach the file system.
    ASSERT_EQ(Jobs(), std::vector<std::string>{"Plan_ cuisine_\xC3\xA9tage.pdf"});
    pdftest::Document pdf = pdftest::Read(platform::PrinterFolder() + "/" + Jobs()[0]);
    ASSERT_EQ(pdf.error, "");
    EXPECT_EQ(pdf.title, "Plan: cuisine/\xE9tage");
    EXPECT_EQ(pdf.pageCount, 2);
    EXPECT_EQ(pdf.pageObjects, 2);
    EXPECT_EQ(pdf.mediaBoxes[0], "0 0 200 100"); // 72 dpi: one pixel is one point
    ASSERT_EQ(pdf.pages.size(), 2u);
    const pdftest::Picture& p1 = pdf.pages[0];
    ASSERT_EQ(p1.width, 180);
    ASSERT_EQ(p1.height, 80);
    EXPECT_EQ(p1.At(15, 25), 0u);        // inside the rectangle
    EXPECT_EQ(p1.At(40, 25), 0xFFFFFFu); // beside it
    EXPECT_EQ(pdf.pages[1].At(0, 0), uint32_t(RGB(255, 0, 0)));
    EXPECT_EQ(pdf.pages[1].At(15, 25), 0xFFFFFFu);

    // A second job of the same name does not overwrite the first.
    dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    ASSERT_GT(StartDocA(dc, &doc), job);
    ASSERT_EQ(EndDoc(dc), 1); // an empty document
    DeleteDC(dc);
    EXPECT_EQ(Jobs().size(), 2u);
    EXPECT_EQ(
        pdftest::Read(platform::PrinterFolder() + "/Plan_ cuisine_\xC3\xA9tage (2).pdf").error, "");

    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("\tPlan: cuisine/\xC3\xA9tage\t2\tPlan_ cuisine_\xC3\xA9tage.pdf"),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[1].find("\t0\t"), std::string::npos);
}

// Another program may take the job's name while it prints: its file stays as it was, and the
// job's own lands under the next free name, with nothing half-written left beside them.
TEST_F(Printer, AFileMadeAtTheJobsNameMeanwhileIsNeverReplaced) {
    HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    DOCINFOA doc = Doc("Devis");
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    const std::string taken = platform::PrinterFolder() + "/Devis.pdf";
    { std::ofstream(taken) << "someone else's"; }
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);

    EXPECT_EQ(Jobs(), (std::vector<std::string>{"Devis (2).pdf", "Devis.pdf"}));
    const std::string kept = testsupport::ReadHostFile(taken);
    EXPECT_EQ(kept, "someone else's");
    EXPECT_EQ(pdftest::Read(platform::PrinterFolder() + "/Devis (2).pdf").error, "");
    std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("	Devis (2).pdf"), std::string::npos) << log.back();
}

// Folders without hard links (vfat, exFAT, network shares answer EPERM or EXDEV) or without
// free inodes (ENOSPC): the finished job is published all the same, by a rename that refuses an
// existing name or by a copy into a name made new, and a file at the job's name stays as it was.
// When every way fails the error is the real one, and nothing is left half-made.
int g_linkError = 0, g_renameError = 0;
bool g_copyDiskFull = false;
rlimit g_keptLimit{};

int FailingLink(const char*, const char*) {
    errno = g_linkError;
    return -1;
}

int RenameOrFail(const char* from, const char* to) {
    if (g_copyDiskFull) { // the copy that comes next finds the disk full
        ::getrlimit(RLIMIT_FSIZE, &g_keptLimit);
        rlimit tiny = g_keptLimit;
        tiny.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    if (!g_renameError) return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    errno = g_renameError;
    return -1;
}

TEST_F(Printer, AJobIsPublishedWhereHardLinksFailOrTheRealErrorIsTold) {
    struct Case {
        const char* name;
        int link, rename; // errno of each call; rename 0: the system's own
        bool copyDiskFull;
        int answer;
        DWORD error;
    };
    const Case cases[] = {
        {"no hard links (EPERM): renamed", EPERM, 0, false, 1, 0},
        {"another device (EXDEV), no rename flag (EINVAL): copied", EXDEV, EINVAL, false, 1, 0},
        {"no free inode (ENOSPC): renamed", ENOSPC, 0, false, 1, 0},
        {"every way fails: the copy's full disk", EPERM, EPERM, true, SP_OUTOFDISK,
         ERROR_DISK_FULL},
    };
    const std::string folder = platform::PrinterFolder();
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(folder))
            fs::remove(e.path());
        g_linkError = c.link;
        g_renameError = c.rename;
        g_copyDiskFull = c.copyDiskFull;
        platform::SetPrinterPublishCalls(FailingLink, RenameOrFail);
        HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr);
        ASSERT_NE(dc, 0u);
        DOCINFOA doc = Doc("Devis");
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 100, 100, 300, 300);
        ASSERT_GT(EndPage(dc), 0);
        const std::string taken = folder + "/Devis.pdf";
        testsupport::WriteHostFile(taken, "someone else's");
        SetLastError(0);
        const int answer = EndDoc(dc);
        const DWORD error = GetLastError();
        if (c.copyDiskFull) ::setrlimit(RLIMIT_FSIZE, &g_keptLimit);
        DeleteDC(dc);
        platform::SetPrinterPublishCalls(nullptr, nullptr);

        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(testsupport::ReadHostFile(taken), "someone else's");
        if (c.answer == 1) {
            ASSERT_EQ(Jobs(), (std::vector<std::string>{"Devis (2).pdf", "Devis.pdf"}));
            const pdftest::Document pdf = pdftest::Read(folder + "/Devis (2).pdf");
            ASSERT_EQ(pdf.error, "");
            ASSERT_EQ(pdf.pages.size(), 1u);
            EXPECT_EQ(pdf.pages[0].At(200, 200), 0u); // the rectangle is there
            EXPECT_NE(LogLines().back().find("\tDevis (2).pdf"), std::string::npos);
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(Jobs(), std::vector<std::string>{"Devis.pdf"}); // no part, no half copy
        }
    }
    std::signal(SIGXFSZ, previous);
}

// A disk whose flushes fail under a job: the job's file not flushed is no job (EndDoc fails
// with the write fault, nothing is published, no part file stays); published but its folder
// not flushed, the job is there and EndDoc says it may not be on the disk yet. The next job is
// as any other.
TEST_F(Printer, AJobOnAFailingDiskTellsWhatReachedTheDisk) {
    struct Case {
        const char* name;
        platform::FlushStage stage;
        int answer;
        DWORD error;
        bool published;
    };
    const Case cases[] = {
        {"the job's file not flushed", platform::FlushStage::File, SP_ERROR, ERROR_WRITE_FAULT,
         false},
        {"the folder not flushed", platform::FlushStage::Folder, 1, ERROR_WRITE_FAULT, true},
    };
    const auto print = [](const char* name) {
        HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr);
        EXPECT_NE(dc, 0u);
        DOCINFOA doc = Doc(name);
        EXPECT_GT(StartDocA(dc, &doc), 0);
        EXPECT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 100, 100, 300, 300);
        EXPECT_GT(EndPage(dc), 0);
        SetLastError(0);
        const int answer = EndDoc(dc);
        DeleteDC(dc);
        return answer;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(platform::PrinterFolder());
        int answer = 0;
        DWORD error = 0;
        {
            testsupport::FailingFlush disk(c.stage, EIO);
            answer = print("Devis");
            error = GetLastError();
            EXPECT_GE(disk.Failed(), 1);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(error, c.error);
        if (c.published) {
            ASSERT_EQ(Jobs(), std::vector<std::string>{"Devis.pdf"});
            const pdftest::Document pdf = pdftest::Read(platform::PrinterFolder() + "/Devis.pdf");
            ASSERT_EQ(pdf.error, "");
            ASSERT_EQ(pdf.pages.size(), 1u);
            EXPECT_EQ(pdf.pages[0].At(200, 200), 0u);
            EXPECT_NE(LogLines().back().find("\tDevis.pdf"), std::string::npos);
        } else {
            EXPECT_EQ(Jobs(), std::vector<std::string>{}) << "no part file, nothing published";
            EXPECT_NE(LogLines().back().find("\tfailed"), std::string::npos);
        }
        EXPECT_EQ(print("Suite"), 1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(pdftest::Read(platform::PrinterFolder() + "/Suite.pdf").error, "");
    }
}

TEST_F(Printer, CopiesRepeatThePagesCollated) {
    platform::PrinterDesc small{"Small",           "pdf", "PDF:", 72, DMPAPER_A4,
                                DMORIENT_PORTRAIT, 0,     20,     20};
    ASSERT_TRUE(platform::AddPrinter(small));
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_COPIES;
    mode.dmCopies = 2;
    HDC dc = CreateDCA(nullptr, "Small", nullptr, &mode);
    DOCINFOA doc = Doc("copies");
    ASSERT_GT(StartDocA(dc, &doc), 0);
    for (COLORREF c : {RGB(1, 2, 3), RGB(4, 5, 6)}) {
        StartPage(dc);
        SetPixel(dc, 0, 0, c);
        EndPage(dc);
    }
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    pdftest::Document pdf = pdftest::Read(platform::PrinterFolder() + "/copies.pdf");
    ASSERT_EQ(pdf.error, "");
    ASSERT_EQ(pdf.pageCount, 4);
    std::vector<uint32_t> firstPixels;
    for (auto& p : pdf.pages)
        firstPixels.push_back(p.At(0, 0));
    EXPECT_EQ(firstPixels,
              (std::vector<uint32_t>{RGB(1, 2, 3), RGB(4, 5, 6), RGB(1, 2, 3), RGB(4, 5, 6)}));
}

int g_abortCalls;
BOOL StopAfterFirstPage(HDC, int code) {
    EXPECT_EQ(code, 0);
    return ++g_abortCalls < 1;
}

TEST_F(Printer, AbortProcedureAndAbortDocLeaveNoFile) {
    platform::PrinterDesc small{"Small",           "pdf", "PDF:", 72, DMPAPER_A4,
                                DMORIENT_PORTRAIT, 0,     20,     20};
    ASSERT_TRUE(platform::AddPrinter(small));
    HDC dc = CreateDCA(nullptr, "Small", nullptr, nullptr);
    g_abortCalls = 0;
    ASSERT_EQ(SetAbortProc(dc, StopAfterFirstPage), 1);
    DOCINFOA doc = Doc("stopped");
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(g_abortCalls, 1);
    EXPECT_EQ(StartPage(dc), SP_APPABORT); // every later page call of the job fails
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR); // nothing left to abort

    SetAbortProc(dc, nullptr);
    DOCINFOA doc2 = Doc("dropped");
    ASSERT_GT(StartDocA(dc, &doc2), 0);
    StartPage(dc);
    EndPage(dc);
    EXPECT_EQ(AbortDoc(dc), 1);
    // A context deleted in the middle of a job takes the job with it.
    DOCINFOA doc3 = Doc("forgotten");
    ASSERT_GT(StartDocA(dc, &doc3), 0);
    StartPage(dc);
    DeleteDC(dc);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    HDC other = CreateDCA(nullptr, "Small", nullptr, nullptr); // forgets the old context
    DeleteDC(other);

    EXPECT_TRUE(Jobs().empty()); // neither pictures nor partial files
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("\tstopped\t1\tcancelled"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("\tdropped\t1\tcancelled"), std::string::npos) << log[1];
}

TEST_F(Printer, JobCallsRefuseOtherContextsAndBadArguments) {
    HDC memory = CreateCompatibleDC(0);
    DOCINFOA doc = Doc("x");
    SetLastError(0);
    EXPECT_EQ(StartDocA(memory, &doc), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(StartPage(memory), SP_ERROR);
    EXPECT_EQ(EndDoc(0x12345), SP_ERROR);
    EXPECT_EQ(SetAbortProc(memory, nullptr), SP_ERROR);
    DeleteDC(memory);
    HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
    EXPECT_EQ(StartDocA(dc, nullptr), SP_ERROR);
    DOCINFOA shortInfo = doc;
    shortInfo.cbSize = 4;
    EXPECT_EQ(StartDocA(dc, &shortInfo), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR); // no job
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(EndPage(dc), SP_ERROR); // no page started
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR); // already in a page
    EXPECT_EQ(EndDoc(dc), 1);           // the open page is finished
    DeleteDC(dc);
    EXPECT_EQ(pdftest::Read(platform::PrinterFolder() + "/x.pdf", false).pageCount, 1);
}

TEST_F(Printer, PrinterRecordsAndDocumentProperties) {
    HANDLE h = 0;
    EXPECT_FALSE(OpenPrinterA("Nowhere", &h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    ASSERT_TRUE(OpenPrinterA("PDF", &h, nullptr));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    EXPECT_STREQ(info->pPrinterName, "PDF");
    EXPECT_STREQ(info->pPortName, "PDF:");
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(info->pDevMode->dmSize, 148);
    EXPECT_EQ(info->pDevMode->dmDriverExtra, 0);
    EXPECT_EQ(info->pDevMode->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_PORTRAIT);

    EXPECT_EQ(DocumentPropertiesA(0, h, "PDF", nullptr, nullptr, 0), 148);
    DEVMODEA in{}, out{};
    in.dmSize = sizeof in;
    in.dmFields = DM_ORIENTATION | DM_COPIES;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmCopies = 3;
    EXPECT_EQ(DocumentPropertiesA(0, h, "PDF", &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmCopies, 3);
    EXPECT_STREQ(out.dmDeviceName, "PDF");
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_FALSE(ClosePrinter(h)); // stale
    EXPECT_FALSE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
}

TEST_F(Printer, DefaultPrinterFollowsWinIni) {
    char name[64];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, "PDF");
    EXPECT_EQ(size, 4u);
    size = 2;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
    EXPECT_EQ(size, 4u);
    // Another known printer named in WIN.INI becomes the default; an unknown one leaves none.
    platform::AddPrinter({"Traceur"});
    ASSERT_TRUE(WriteProfileStringA("windows", "device", "Traceur,pdf,PDF:"));
    size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, "Traceur");
    ASSERT_TRUE(WriteProfileStringA("windows", "device", "Ailleurs,x,LPT1:"));
    size = sizeof name;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
}

TEST(PdfWriter, LiteralStringsEscapeWhatWouldEndThem) {
    EXPECT_EQ(platform::pdf::LiteralString("a(b)\\c\n"), "(a\\(b\\)\\\\c\\012)");
}

} // namespace

// A program killed while printing leaves its part file behind: the next job of that name takes
// the name back (the dead job's part file goes), while the part file of a job still printing,
// in this process or another, is left alone.
TEST_F(Printer, APartFileOfAKilledJobIsRemovedAndItsNameReused) {
    fs::create_directories(platform::PrinterFolder());
    const std::string dead = platform::PrinterFolder() + "/Plan.pdf.part";
    // The killed program: its part file, written and never published, locked by nobody now.
    const pid_t killed = ::fork();
    if (killed == 0) {
        HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr);
        DOCINFOA doc = Doc("Plan");
        if (StartDocA(dc, &doc) <= 0 || StartPage(dc) <= 0) ::_exit(2);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(fs::exists(dead)) << "the killed job left its part file";

    HDC dc = CreateDCA(nullptr, "pdf", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    DOCINFOA doc = Doc("Plan");
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    // A second job of the same name while the first still prints: the live part file stays.
    HDC second = CreateDCA(nullptr, "pdf", nullptr, nullptr);
    ASSERT_NE(second, 0u);
    ASSERT_GT(StartDocA(second, &doc), 0);
    ASSERT_GT(StartPage(second), 0);
    ASSERT_GT(EndPage(second), 0);
    ASSERT_EQ(EndDoc(second), 1);
    DeleteDC(second);
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"Plan (2).pdf", "Plan.pdf"}));
    EXPECT_EQ(pdftest::Read(platform::PrinterFolder() + "/Plan.pdf").error, "");
    EXPECT_EQ(pdftest::Read(platform::PrinterFolder() + "/Plan (2).pdf").error, "");
}
