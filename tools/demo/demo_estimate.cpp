// The estimate's files: the six HTML templates of each language, into which the program pours
// the priced entries of the scene, and the logo its header shows. The templates are
// Windows-1252 text as an installer edits them; what follows their "<END>" marker is a note to
// whoever edits them and never reaches the page.
#include "tools/demo/demo.h"
#include "tools/demo/demo_canvas.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace demo {

namespace {

// One language's templates, in the order of kEstimateTemplates.
struct EstimatePages {
    const char* language;
    const char* pages[std::size(kEstimateTemplates)];
};

// The page is a table of two columns: the entry's picture, and a table of its priced lines
// whose columns have the same widths in every entry, so that they line up under the titles.
// The entries' openings alternate between a white row with a coloured picture cell and a
// coloured row.
constexpr EstimatePages kEstimatePages[] = {
    {"FRA",
     {// header.htm
      "<html><head><title>Devis</title></head>\r\n"
      "<body bgcolor=\"#FFFFFF\">\r\n"
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
      "<tr><td width=\"140\" valign=\"top\">"
      "<img src=\"@LOGO\" width=\"@WLOGO\" height=\"@HLOGO\"></td>\r\n"
      "<td valign=\"top\" align=\"right\">"
      "<font size=\"6\" color=\"#466250\"><b>Devis</b></font><br>\r\n"
      "<font color=\"#404440\">Votre cuisine équipée, meuble par meuble</font><br>\r\n"
      "<font color=\"#404440\">Établi le <b>@DATE</b></font></td></tr>\r\n"
      "</table>\r\n"
      "<p></p>\r\n"
      "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
      "style=\"border-color: #@CB; border-style: solid; border-collapse: collapse\">\r\n"
      "<tr bgcolor=\"#@CB\"><td width=\"88\" valign=\"middle\"><font "
      "color=\"#FFFFFF\"><b>Article</b></font></td>"
      "<td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>\r\n"
      "<td width=\"6%\"><font color=\"#FFFFFF\"><b>N°</b></font></td>\r\n"
      "<td width=\"17%\"><font color=\"#FFFFFF\"><b>Référence</b></font></td>\r\n"
      "<td width=\"34%\"><font color=\"#FFFFFF\"><b>Désignation</b></font></td>\r\n"
      "<td width=\"13%\" align=\"right\"><font color=\"#FFFFFF\"><b>Quantité</b></font></td>\r\n"
      "<td width=\"15%\" align=\"right\"><font color=\"#FFFFFF\"><b>Prix unitaire TTC</b>"
      "</font></td>\r\n"
      "<td width=\"15%\" align=\"right\"><font color=\"#FFFFFF\"><b>Total TTC</b></font></td>\r\n"
      "</tr></table></td></tr>\r\n"
      "<END>\r\n"
      "Notes : @LOGO, @WLOGO, @HLOGO, @CB et @DATE sont remplacés ; le tableau reste ouvert "
      "pour les articles.\r\n",
      // rowheader.htm
      "<tr bgcolor=\"#FFFFFF\"><td width=\"88\" align=\"center\" valign=\"middle\" "
      "bgcolor=\"#@CF\"><img src=\"@I\" width=80 height=80></td>\r\n"
      "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"2\">\r\n"
      "<END>\r\n"
      "Notes : ouverture des articles impairs ; @CF et @I sont remplacés.\r\n",
      // rowheader_alt.htm
      "<tr bgcolor=\"#@CF\"><td width=\"88\" align=\"center\" valign=\"middle\">"
      "<img src=\"@I\" width=80 height=80></td>\r\n"
      "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"2\">\r\n"
      "<END>\r\n"
      "Notes : ouverture des articles pairs ; @CF et @I sont remplacés.\r\n",
      // row.htm
      "<tr><td width=\"6%\" valign=\"top\">@N</td>\r\n"
      "<td width=\"17%\" valign=\"top\">@R</td>\r\n"
      "<td width=\"34%\" valign=\"top\">@C<b>@D</b></td>\r\n"
      "<td width=\"13%\" valign=\"top\" align=\"right\">@Q</td>\r\n"
      "<td width=\"15%\" valign=\"top\" align=\"right\">@UP</td>\r\n"
      "<td width=\"15%\" valign=\"top\" align=\"right\"><b>@TP</b></td></tr>\r\n"
      "<END>\r\n"
      "Notes : une ligne par article et par option ; @C finit par un saut de ligne quand il "
      "n'est pas vide.\r\n",
      // rowfooter.htm
      "</table></td></tr>\r\n"
      "<END>\r\n"
      "Notes : ferme l'article ouvert par rowheader.htm ou rowheader_alt.htm.\r\n",
      // footer.htm
      "</table>\r\n"
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
      "<tr><td width=\"70%\" align=\"right\"><font size=\"4\"><b>Total TTC</b></font></td>\r\n"
      "<td width=\"30%\" align=\"right\"><font size=\"4\"><b>@T €</b></font></td></tr>\r\n"
      "<tr><td align=\"right\">dont TVA</td><td align=\"right\">@X €</td></tr>\r\n"
      "</table>\r\n"
      "<p><font color=\"#505450\">Livraison et pose non comprises ; les dimensions sont à "
      "confirmer par un relevé sur place.<br>\r\n"
      "Prix valables jusqu'au @V</font></p>\r\n"
      "</body></html>\r\n"
      "<END>\r\n"
      "Notes : @T, @X et @V sont remplacés ; ferme le tableau ouvert par header.htm.\r\n"}},
    {"ENG",
     {// header.htm
      "<html><head><title>Estimate</title></head>\r\n"
      "<body bgcolor=\"#FFFFFF\">\r\n"
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
      "<tr><td width=\"140\" valign=\"top\">"
      "<img src=\"@LOGO\" width=\"@WLOGO\" height=\"@HLOGO\"></td>\r\n"
      "<td valign=\"top\" align=\"right\">"
      "<font size=\"6\" color=\"#466250\"><b>Estimate</b></font><br>\r\n"
      "<font color=\"#404440\">Your fitted kitchen, unit by unit</font><br>\r\n"
      "<font color=\"#404440\">Drawn up on <b>@DATE</b></font></td></tr>\r\n"
      "</table>\r\n"
      "<p></p>\r\n"
      "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
      "style=\"border-color: #@CB; border-style: solid; border-collapse: collapse\">\r\n"
      "<tr bgcolor=\"#@CB\"><td width=\"88\" valign=\"middle\"><font "
      "color=\"#FFFFFF\"><b>Article</b></font></td>"
      "<td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>\r\n"
      "<td width=\"6%\"><font color=\"#FFFFFF\"><b>No.</b></font></td>\r\n"
      "<td width=\"17%\"><font color=\"#FFFFFF\"><b>Reference</b></font></td>\r\n"
      "<td width=\"34%\"><font color=\"#FFFFFF\"><b>Description</b></font></td>\r\n"
      "<td width=\"13%\" align=\"right\"><font color=\"#FFFFFF\"><b>Quantity</b></font></td>\r\n"
      "<td width=\"15%\" align=\"right\"><font color=\"#FFFFFF\"><b>Unit price incl. VAT</b>"
      "</font></td>\r\n"
      "<td width=\"15%\" align=\"right\"><font color=\"#FFFFFF\"><b>Total incl. VAT</b>"
      "</font></td>\r\n"
      "</tr></table></td></tr>\r\n"
      "<END>\r\n"
      "Notes: @LOGO, @WLOGO, @HLOGO, @CB and @DATE are replaced; the table stays open for the "
      "articles.\r\n",
      // rowheader.htm
      "<tr bgcolor=\"#FFFFFF\"><td width=\"88\" align=\"center\" valign=\"middle\" "
      "bgcolor=\"#@CF\"><img src=\"@I\" width=80 height=80></td>\r\n"
      "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"2\">\r\n"
      "<END>\r\n"
      "Notes: opening of the odd articles; @CF and @I are replaced.\r\n",
      // rowheader_alt.htm
      "<tr bgcolor=\"#@CF\"><td width=\"88\" align=\"center\" valign=\"middle\">"
      "<img src=\"@I\" width=80 height=80></td>\r\n"
      "<td valign=\"middle\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"2\">\r\n"
      "<END>\r\n"
      "Notes: opening of the even articles; @CF and @I are replaced.\r\n",
      // row.htm
      "<tr><td width=\"6%\" valign=\"top\">@N</td>\r\n"
      "<td width=\"17%\" valign=\"top\">@R</td>\r\n"
      "<td width=\"34%\" valign=\"top\">@C<b>@D</b></td>\r\n"
      "<td width=\"13%\" valign=\"top\" align=\"right\">@Q</td>\r\n"
      "<td width=\"15%\" valign=\"top\" align=\"right\">@UP</td>\r\n"
      "<td width=\"15%\" valign=\"top\" align=\"right\"><b>@TP</b></td></tr>\r\n"
      "<END>\r\n"
      "Notes: one line per article and per option; @C ends with a line break when it is not "
      "empty.\r\n",
      // rowfooter.htm
      "</table></td></tr>\r\n"
      "<END>\r\n"
      "Notes: closes the article opened by rowheader.htm or rowheader_alt.htm.\r\n",
      // footer.htm
      "</table>\r\n"
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\r\n"
      "<tr><td width=\"70%\" align=\"right\"><font size=\"4\"><b>Total incl. VAT</b></font>"
      "</td>\r\n"
      "<td width=\"30%\" align=\"right\"><font size=\"4\"><b>@T €</b></font></td></tr>\r\n"
      "<tr><td align=\"right\">of which VAT</td><td align=\"right\">@X €</td></tr>\r\n"
      "</table>\r\n"
      "<p><font color=\"#505450\">Delivery and fitting not included; the sizes are to be "
      "confirmed by a survey on site.<br>\r\n"
      "Prices valid until @V</font></p>\r\n"
      "</body></html>\r\n"
      "<END>\r\n"
      "Notes: @T, @X and @V are replaced; closes the table opened by header.htm.\r\n"}},
};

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
    for (const EstimatePages& language : kEstimatePages) {
        const std::filesystem::path folder =
            std::filesystem::path(out.folder) / "DOC" / language.language;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (size_t i = 0; i < std::size(kEstimateTemplates); ++i) {
            std::ofstream file(folder / kEstimateTemplates[i], std::ios::binary | std::ios::trunc);
            file << language.pages[i];
            file.close();
            if (ec || !file)
                return std::string("DOC/") + language.language + "/" + kEstimateTemplates[i] +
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
