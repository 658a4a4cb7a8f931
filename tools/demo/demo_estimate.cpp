// The estimate's files: the six HTML templates of each language, into which the program pours
// the priced entries of the scene, and the logo its header shows. The templates are
// Windows-1252 text as an installer edits them; what follows their "<END>" marker is a note to
// whoever edits them and never reaches the page.
#include "tools/demo/demo.h"
#include "tools/demo/demo_canvas.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace demo {

namespace {

// The words of one language's pages; the markup around them is the same in every language.
struct EstimateWords {
    const char* language;
    const char* title; // the page's title and heading
    const char* subtitle;
    const char* drawnUpOn; // before the date
    const char *article, *number, *reference, *description, *quantity, *unitPrice, *total;
    const char* discount;   // before the discounts of the headings and of the scene
    const char* vatPart;    // before the VAT amount
    const char* conditions; // the line under the totals
    const char* validUntil; // before the price-validity date
    // The notes after each template's marker, in the order of kEstimateTemplates.
    const char* notes[std::size(kEstimateTemplates)];
};

constexpr EstimateWords kEstimateWords[] = {
    {"FRA",
     "Devis",
     "Votre cuisine équipée, meuble par meuble",
     "Établi le",
     "Article",
     "N°",
     "Référence",
     "Désignation",
     "Quantité",
     "Prix unitaire TTC",
     "Total TTC",
     "Remise",
     "dont TVA",
     "Livraison et pose non comprises ; les dimensions sont à confirmer par un relevé sur "
     "place.",
     "Prix valables jusqu'au",
     {"Notes : @LOGO, @WLOGO, @HLOGO, @CB et @DATE sont remplacés ; le tableau reste ouvert "
      "pour les articles.",
      "Notes : ouverture des articles impairs ; @CF et @I sont remplacés.",
      "Notes : ouverture des articles pairs ; @CF et @I sont remplacés.",
      "Notes : une ligne par article et par option ; @C finit par un saut de ligne quand il "
      "n'est pas vide.",
      "Notes : ferme l'article ouvert par rowheader.htm ou rowheader_alt.htm.",
      "Notes : @RM, @T, @X et @V sont remplacés ; ferme le tableau ouvert par header.htm."}},
    {"ENG",
     "Estimate",
     "Your fitted kitchen, unit by unit",
     "Drawn up on",
     "Article",
     "No.",
     "Reference",
     "Description",
     "Quantity",
     "Unit price incl. VAT",
     "Total incl. VAT",
     "Discount",
     "of which VAT",
     "Delivery and fitting not included; the sizes are to be confirmed by a survey on site.",
     "Prices valid until",
     {"Notes: @LOGO, @WLOGO, @HLOGO, @CB and @DATE are replaced; the table stays open for the "
      "articles.",
      "Notes: opening of the odd articles; @CF and @I are replaced.",
      "Notes: opening of the even articles; @CF and @I are replaced.",
      "Notes: one line per article and per option; @C ends with a line break when it is not "
      "empty.",
      "Notes: closes the article opened by rowheader.htm or rowheader_alt.htm.",
      "Notes: @RM, @T, @X and @V are replaced; closes the table opened by header.htm."}},
};

// The page is a table of two columns: the entry's picture, and a table of its priced lines
// whose columns have the same widths in every entry, so that they line up under the titles.
// The entries' openings alternate between a white row with a coloured picture cell and a
// coloured row. The templates in the order of kEstimateTemplates, each ending in its marker
// and its note.
std::vector<std::string> EstimatePages(const EstimateWords& w) {
    const std::string s = "\r\n";
    auto title = [](const char* width, const char* align, const char* text) {
        return std::string("<td width=\"") + width + "\"" + align + "><font color=\"#FFFFFF\"><b>" +
               text + "</b></font></td>\r\n";
    };
    const char* right = " align=\"right\"";
    std::vector<std::string> pages = {
        // header.htm
        std::string("<html><head><title>") + w.title + "</title></head>" + s +
            "<body bgcolor=\"#FFFFFF\">" + s +
            "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">" + s +
            "<tr><td width=\"140\" valign=\"top\">"
            "<img src=\"@LOGO\" width=\"@WLOGO\" height=\"@HLOGO\"></td>" +
            s +
            "<td valign=\"top\" align=\"right\">"
            "<font size=\"6\" color=\"#466250\"><b>" +
            w.title + "</b></font><br>" + s + "<font color=\"#404440\">" + w.subtitle +
            "</font><br>" + s + "<font color=\"#404440\">" + w.drawnUpOn +
            " <b>@DATE</b></font></td></tr>" + s + "</table>" + s + "<p></p>" + s +
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
            "style=\"border-color: #@CB; border-style: solid; border-collapse: collapse\">" +
            s +
            "<tr bgcolor=\"#@CB\"><td width=\"88\" valign=\"middle\"><font "
            "color=\"#FFFFFF\"><b>" +
            w.article +
            "</b></font></td>"
            "<td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>" +
            s + title("6%", "", w.number) + title("17%", "", w.reference) +
            title("34%", "", w.description) + title("13%", right, w.quantity) +
            title("15%", right, w.unitPrice) + title("15%", right, w.total) +
            "</tr></table></td></tr>" + s,
        // rowheader.htm
        std::string("<tr bgcolor=\"#FFFFFF\"><td width=\"88\" align=\"center\" valign=\"middle\" "
                    "bgcolor=\"#@CF\"><img src=\"@I\" width=80 height=80></td>") +
            s +
            "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
            "cellpadding=\"2\">" +
            s,
        // rowheader_alt.htm
        std::string("<tr bgcolor=\"#@CF\"><td width=\"88\" align=\"center\" valign=\"middle\">"
                    "<img src=\"@I\" width=80 height=80></td>") +
            s +
            "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
            "cellpadding=\"2\">" +
            s,
        // row.htm
        std::string("<tr><td width=\"6%\" valign=\"top\">@N</td>") + s +
            "<td width=\"17%\" valign=\"top\">@R</td>" + s +
            "<td width=\"34%\" valign=\"top\">@C<b>@D</b></td>" + s +
            "<td width=\"13%\" valign=\"top\" align=\"right\">@Q</td>" + s +
            "<td width=\"15%\" valign=\"top\" align=\"right\">@UP</td>" + s +
            "<td width=\"15%\" valign=\"top\" align=\"right\"><b>@TP</b></td></tr>" + s,
        // rowfooter.htm
        std::string("</table></td></tr>") + s,
        // footer.htm
        std::string("</table>") + s +
            "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">" + s +
            "<tr><td width=\"70%\" align=\"right\">" + w.discount +
            "</td><td width=\"30%\" align=\"right\">@RM €</td></tr>" + s +
            "<tr><td width=\"70%\" align=\"right\"><font size=\"4\"><b>" + w.total +
            "</b></font></td>" + s +
            "<td width=\"30%\" align=\"right\"><font size=\"4\"><b>@T €</b></font></td></tr>" + s +
            "<tr><td align=\"right\">" + w.vatPart + "</td><td align=\"right\">@X €</td></tr>" + s +
            "</table>" + s + "<p><font color=\"#505450\">" + w.conditions + "<br>" + s +
            w.validUntil + " @V</font></p>" + s + "</body></html>" + s,
    };
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] += "<END>" + s + w.notes[i] + s;
    return pages;
}

// The logo: a small kitchen unit with its hob on a sage tile, and the name under it, on white.
std::string WriteLogoPicture(Output& out) {
    Canvas c(kLogoWidth, kLogoHeight);
    c.Box(0, 0, kLogoWidth, kLogoHeight, RGB(255, 255, 255), RGB(255, 255, 255));
    c.Round(29, 4, 101, 70, 16, kSage, kSageDark);
    c.Box(41, 28, 89, 60, RGB(250, 246, 236), kSageDark);
    c.Line(65, 28, 65, 60, kSageDark);
    c.Line(58, 38, 58, 50, RGB(70, 70, 70), 2);
    c.Line(72, 38, 72, 50, RGB(70, 70, 70), 2);
    c.Box(37, 20, 93, 28, RGB(172, 122, 78), RGB(140, 96, 58));
    c.Oval(46, 12, 62, 20, RGB(40, 40, 40), RGB(40, 40, 40));
    c.Oval(68, 12, 84, 20, RGB(40, 40, 40), RGB(40, 40, 40));
    c.Release();
    c.Text(65, 74, "Dovrelia", 20, true, false, kGreen);
    return c.SaveJpeg(out.Path(kLogoPicture), kLogoPicture);
}

std::string WriteTemplates(Output& out) {
    for (const EstimateWords& words : kEstimateWords) {
        const std::filesystem::path folder =
            std::filesystem::path(out.folder) / "DOC" / words.language;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::vector<std::string> pages = EstimatePages(words);
        for (size_t i = 0; i < std::size(kEstimateTemplates); ++i) {
            std::ofstream file(folder / kEstimateTemplates[i], std::ios::binary | std::ios::trunc);
            file << pages[i];
            file.close();
            if (ec || !file)
                return std::string("DOC/") + words.language + "/" + kEstimateTemplates[i] +
                       ": the template could not be written";
        }
    }
    return {};
}

} // namespace

std::string WriteEstimateFiles(Output& out) {
    std::string error = WriteTemplates(out);
    return error.empty() ? WriteLogoPicture(out) : error;
}

} // namespace demo
