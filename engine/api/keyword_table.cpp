/*
 * Turns the names written in expressions such as @Scene.Width() into numeric ids, and ids back
 * into English names, by scanning one constant table from the top. KEYWORD_GetField drives the
 * rest: it isolates the field name, has KEYWORD_GetClass read the class when the caller gives
 * none, takes that class's span of ids from KEYWORD_ClassRange and searches only there with
 * KEYWORD_FindInRange. The class has to be settled first because one name can occur under several
 * classes: Width is 4157 for Scene and 4329 for Object. The table is constant, so no lookup
 * depends on an earlier one.
 */
#include "engine/api/keyword_table.h"

#include "engine/base/dico.h"
#include "engine/base/string.h"

#include <algorithm>
#include <cstring>

namespace {

// In row order: the lookups depend on it (the first row matching wins).
const KEYWORDROW kRows[kKeywordRowCount] = {
    {3501, "Customer", "Client", ""},
    {3502, "System", "Système", ""},
    {3503, "Supplier", "Fournisseur", ""},
    {3504, "Scene", "Scène", ""},
    {3505, "Heading", "Rubrique", ""},
    {3506, "Base", "Base", ""},
    {3507, "Object", "Objet", ""},
    {3508, "Internal", "Interne", ""},
    {4001, "Date", "Date", ""},
    {4002, "VATRate", "TauxTVA", ""},
    {4003, "CurrencySymbol", "DeviseSymbole", ""},
    {4101, "Company", "Société", ""},
    {4102, "Address1", "Adresse1", ""},
    {4103, "Address2", "Adresse2", ""},
    {4104, "Address3", "Adresse3", ""},
    {4105, "ZIP", "CodePostal", "PostCode"},
    {4106, "City", "Ville", ""},
    {4107, "Country", "Pays", ""},
    {4108, "Phone", "Téléphone", ""},
    {4109, "Fax", "Fax", ""},
    {4110, "Code", "Code", ""},
    {4111, "CustomerCode", "CodeClient", ""},
    {4112, "", "FichierInformatique", ""},
    {4151, "Info", "Info", ""},
    {4152, "CreationDate", "DateCréation", ""},
    {4153, "ModificationDate", "DateModif", ""},
    {4154, "FileName", "NomFichier", ""},
    {4155, "Description", "Description", ""},
    {4156, "Unit", "Unité", ""},
    {4157, "Width", "Largeur", ""},
    {4158, "Depth", "Profondeur", ""},
    {4159, "Height", "Hauteur", ""},
    {4160, "LinearUnit", "UnitéLinéaire", ""},
    {4161, "SurfaceUnit", "UnitéSurface", ""},
    {4162, "VolumeUnit", "UnitéVolume", ""},
    {4163, "DiscountPercentage", "RemisePourcent", "RemisePourcentage"},
    {4164, "DiscountAmountVATIncl", "RemiseForfaitTTC", ""},
    {4165, "DiscountAmountVATExcl", "RemiseForfaitHT", ""},
    {4166, "TotalDiscountAmountVATIncl", "RemiseTotaleTTC", ""},
    {4167, "TotalDiscountAmountVATExcl", "RemiseTotaleHT", ""},
    {4168, "GlobalDiscountAmountVATIncl", "RemiseGlobaleTTC", ""},
    {4169, "GlobalDiscountAmountVATExcl", "RemiseGlobaleHT", ""},
    {4170, "TotalSellingPriceVATIncl", "TotalVenteTTC", ""},
    {4171, "NetTotalSellingPriceVATIncl", "TotalVenteNetTTC", ""},
    {4172, "TotalSellingPriceVATExcl", "TotalVenteHT", ""},
    {4173, "NetTotalSellingPriceVATExcl", "TotalVenteNetHT", ""},
    {4182, "NetTotalSellingPriceVATInclCurrency", "TotalVenteNetTTCDevise", ""},
    {4183, "NetTotalSellingPriceVATExclCurrency", "TotalVenteNetHTDevise", ""},
    {4174, "VATAmount", "TVAMontant", "TVA"},
    {4175, "VATPercentage", "TVAPourcentage", "TVAPourcent"},
    {4176, "CurrencySymbol", "DeviseSymbole", ""},
    {4177, "AcceptanceReason", "MotifAcceptation", ""},
    {4178, "RefusalReason", "MotifRefus", ""},
    {4179, "AcceptanceDate", "DateAcceptation", ""},
    {4180, "TotalRefSellingPriceVATIncl", "TotalVenteRefTTC", ""},
    {4181, "TotalRefSellingPriceVATExcl", "TotalVenteRefHT", ""},
    {4184, "Id", "Id", ""},
    {4185, "VAT2Amount", "TVA2", "TVA2Montant"},
    {4186, "VAT2Percentage", "TVA2Pourcentage", "TVA2Pourcent"},
    {4187, "DDEIdent", "DDEIdent", ""},
    {4188, "VATType", "TypeDeTVA", "TVAApplicable"},
    {4189, "DllCall", "AppelDeDll", ""},
    {4190, "Comment", "Commentaire", ""},
    {4191, "Xml", "Xml", ""},
    {4192, "TotalEcoPartVATIncl", "TotalEcoPartTTC", ""},
    {4193, "TotalEcoPartVATExcl", "TotalEcoPartHT", ""},
    {4194, "NetTotalSellingPriceVATInclEcoPartExcl", "TotalVenteNetTTCHorsEcoPart", ""},
    {4195, "NetTotalSellingPriceVATExclEcoPartExcl", "TotalVenteNetHTHorsEcoPart", ""},
    {4196, "VATAmountEcoPart", "TVAMontantEcoPart", "TVAEcoPart"},
    {4197, "VATAmountEcoPartExcl", "TVAMontantHorsEcoPart", "TVAHorsEcoPart"},
    {4198, "TotalSellingPriceVATInclEcoPartExcl", "TotalVenteTTCHorsEcoPart", ""},
    {4199, "TotalSellingPriceVATExclEcoPartExcl", "TotalVenteHTHorsEcoPart", ""},
    {4201, "NumberOfObjects", "NombreObjets", ""},
    {4202, "CatalogueFileName", "CatalogueNomFichier", ""},
    {4203, "CatalogueDescription", "CatalogueDescription", ""},
    {4204, "CatalogueBrandName", "CatalogueMarque", ""},
    {4205, "ModelName", "ModèleNom", ""},
    {4206, "ModelCode", "ModèleCode", ""},
    {4207, "ModelDescription", "ModèleDescription", ""},
    {4208, "HeadingFinish", "GénériqueOption", "GénériqueTypeFinition"},
    {4209, "HeadingFinishChoiceName", "GénériqueChoixNom", "GénériqueFinitionNom"},
    {4210, "HeadingFinishChoiceCode", "GénériqueChoixCode", "GénériqueFinitionCode"},
    {4211, "Name", "Nom", ""},
    {4212, "DiscountPercentage", "RemisePourcent", "RemisePourcentage"},
    {4213, "DiscountAmountVATIncl", "RemiseForfaitTTC", ""},
    {4214, "DiscountAmountVATExcl", "RemiseForfaitHT", ""},
    {4215, "DiscountVATIncl", "RemiseTTC", ""},
    {4216, "DiscountVATExcl", "RemiseHT", ""},
    {4217, "TotalDiscountAmountVATIncl", "RemiseTotaleTTC", ""},
    {4218, "TotalDiscountAmountVATExcl", "RemiseTotaleHT", ""},
    {4219, "TotalPurchasePriceVATExcl", "TotalAchatHT", ""},
    {4220, "NetTotalPurchasePriceVATExcl", "TotalAchatGestionHT", ""},
    {4221, "GrossTotalSellingPriceVATIncl", "TotalVenteBrutTTC", ""},
    {4222, "GrossTotalSellingPriceVATExcl", "TotalVenteBrutHT", ""},
    {4223, "TotalSellingPriceVATIncl", "TotalVenteTTC", ""},
    {4224, "TotalSellingPriceVATExcl", "TotalVenteHT", ""},
    {4225, "NetTotalSellingPriceVATIncl", "TotalVenteNetTTC", ""},
    {4226, "NetTotalSellingPriceVATExcl", "TotalVenteNetHT", ""},
    {4238, "NetTotalSellingPriceVATInclCurrency", "TotalVenteNetTTCDevise", ""},
    {4239, "NetTotalSellingPriceVATExclCurrency", "TotalVenteNetHTDevise", ""},
    {4227, "CorrectedNetTotalSellingPriceVATIncl", "TotalVenteNetCorrigéTTC", ""},
    {4228, "CorrectedNetTotalSellingPriceVATExcl", "TotalVenteNetCorrigéHT", ""},
    {4229, "VATAmount", "TVA", "TVAMontant"},
    {4230, "CorrectedVATAmount", "TVACorrigée", "TVACorrigéeMontant"},
    {4231, "MarginAmountVATExcl", "MargeHT", ""},
    {4232, "NetMarginAmountVATExcl", "MargeGestionHT", ""},
    {4233, "NetMarginPercentage", "MargeGestionPourcent", "MargeGestionPourcentage"},
    {4234, "SellingCoefficientVATIncl", "CoefficientVenteTTC", ""},
    {4235, "SellingCoefficientVATExcl", "CoefficientVenteHT", ""},
    {4236, "GrossMarginRate", "TauxMargeBrut", ""},
    {4237, "CatalogueCode", "CatalogueCode", ""},
    {4240, "VATPercentage", "TVAPourcentage", "TVAPourcent"},
    // The product sheet that the script of the heading's model names.
    {4241, "ModelProductSheet", "ModèleFicheProduit", ""},
    {4242, "TotalCostPriceVATExcl", "TotalPrixDeRevientHT", ""},
    {4243, "NetTotalCostPriceVATExcl", "TotalPrixDeRevientGestionHT", ""},
    {4244, "TotalEcoPartVATIncl", "TotalEcoPartTTC", ""},
    {4245, "TotalEcoPartVATExcl", "TotalEcoPartHT", ""},
    {4246, "NetTotalSellingPriceVATInclEcoPartExcl", "TotalVenteNetTTCHorsEcoPart", ""},
    {4247, "NetTotalSellingPriceVATExclEcoPartExcl", "TotalVenteNetHTHorsEcoPart", ""},
    {4248, "VATAmountEcoPart", "TVAMontantEcoPart", "TVAEcoPart"},
    {4249, "VATAmountEcoPartExcl", "TVAMontantHorsEcoPart", "TVAHorsEcoPart"},
    {4250, "TotalSellingPriceVATInclEcoPartExcl", "TotalVenteTTCHorsEcoPart", ""},
    {4251, "TotalSellingPriceVATExclEcoPartExcl", "TotalVenteHTHorsEcoPart", ""},
    {4251, "ImageScale", "ImageEchelle", ""},
    {4252, "TableCurrentLineNumber", "TableauNuméroLigneCourante", ""},
    {4253, "TableNumberOfLines", "TableauNombreLignes", ""},
    {4301, "Number", "Numéro", ""},
    {4302, "CatalogueFileName", "NomFichierCatalogue", ""},
    {4303, "UserReference", "RéférenceUtilisateur", ""},
    {4304, "CatalogueReference", "RéférenceCatalogue", ""},
    {4305, "Code", "Code", ""},
    {4306, "Handing", "Sens", ""},
    {4307, "Name", "Nom", ""},
    {4308, "Description", "Description", ""},
    {4309, "SpecialDescription", "DescriptionSpéciale", ""},
    {4310, "FitterComment", "CommentaireInstallateur", ""},
    {4311, "CustomerComment", "CommentaireClient", ""},
    {4312, "SupplierComment", "CommentaireFournisseur", ""},
    {4313, "Quantity", "Quantité", ""},
    {4314, "Discount", "Remise", ""},
    {4315, "PointValue", "ValeurPoint", ""},
    {4316, "PurchaseUnitPriceVATExclPoints", "PUAchatPointsHT", ""},
    {4317, "PurchaseTotalPriceVATExclPoints", "PTAchatPointsHT", ""},
    {4318, "PurchaseUnitPriceVATExcl", "PUAchatHT", ""},
    {4319, "PurchaseTotaltPriceVATExcl", "PTAchatHT", ""},
    {4318, "PurchaseUnitPriceVATExclCurrency", "PUAchatFrancsHT", ""},
    {4319, "PurchaseTotaltPriceVATExclCurrency", "PTAchatFrancsHT", ""},
    {4320, "RefSellingUnitPriceVATIncl", "PUVenteRefTTC", ""},
    {4321, "RefSellingUnitPriceVATExcl", "PUVenteRefHT", ""},
    {4322, "GrossSellingUnitPriceVATIncl", "PUVenteBrutTTC", ""},
    {4323, "GrossSellingUnitPriceVATExcl", "PUVenteBrutHT", ""},
    {4324, "SellingUnitPriceVATIncl", "PUVenteTTC", ""},
    {4325, "SellingUnitPriceVATExcl", "PUVenteHT", ""},
    {4326, "SellingTotalPriceVATIncl", "PTVenteTTC", ""},
    {4327, "SellingTotalPriceVATExcl", "PTVenteHT", ""},
    {4328, "ObjectVATRate", "ObjectTauxTVA", ""},
    {4329, "Width", "Largeur", ""},
    {4330, "WidthIfDifferent", "LargeurSiDiff", ""},
    {4331, "Depth", "Profondeur", ""},
    {4332, "DepthIfDifferent", "ProfondeurSiDiff", ""},
    {4333, "Height", "Hauteur", ""},
    {4334, "HeightIfDifferent", "HauteurSiDiff", ""},
    {4335, "Unit", "UnitéMesure", ""},
    {4336, "Layer", "Calque", ""},
    {4337, "Length", "Longueur", ""},
    {4338, "Surface", "Surface", ""},
    {4339, "ModelName", "ModèleNom", ""},
    {4340, "OutOfHeadingFinishChoice", "ChoixHorsGénérique", ""},
    {4341, "BlockCode", "CodeDeBloc", ""},
    {4342, "Id", "Id", ""},
    {4343, "DllCall", "AppelDeDll", ""},
    // The product sheet that the script of the article's block names.
    {4344, "ProductSheet", "FicheProduit", ""},
    {4345, "EcoPartVATIncl", "EcoPartTTC", ""},
    {4346, "EcoPartVATExcl", "EcoPartHT", ""},
    {4347, "IsEcoPart", "EcoPart", ""},
    {4348, "CostUnitPriceVATExcl", "PUPrixDeRevientHT", ""},
    {4349, "CostTotaltPriceVATExcl", "PTPrixDeRevientHT", ""},
    {5001, "CustomerAddress1", "ClientAdresse1", ""},
    {5002, "CustomerAddress2", "ClientAdresse2", ""},
    {5003, "CustomerAddress3", "ClientAdresse3", ""},
    {5004, "CustomerTitle", "ClientCivilité", ""},
    {5005, "CustomerTitleCode", "ClientCivilitéCode", ""},
    {5006, "CustomerTitleNumber", "ClientCivilitéNuméro", ""},
    {5007, "CustomerZIP", "ClientCodePostal", "CustomerPostCode"},
    {5008, "CustomerIntraEECVATNumber", "ClientNoIntraCommunautaire", ""},
    {5009, "CustomerEmail", "ClientEmail", ""},
    {5010, "CustomerFax", "ClientFax", ""},
    {5011, "CustomerName", "ClientNom", ""},
    {5012, "CustomerCountry", "ClientPays", ""},
    {5013, "CustomerCountryCode", "ClientPaysCode", ""},
    {5014, "CustomerExt1", "ClientPoste1", ""},
    {5015, "CustomerExt2", "ClientPoste2", ""},
    {5016, "CustomerExt3", "ClientPoste3", ""},
    {5017, "CustomerFirstName", "ClientPrénom", ""},
    {5018, "CustomerComment", "ClientRemarque", ""},
    {5019, "CustomerCompany", "ClientSociété", ""},
    {5020, "CustomerPhone1", "ClientTéléphone1", ""},
    {5021, "CustomerPhone2", "ClientTéléphone2", ""},
    {5022, "CustomerPhone3", "ClientTéléphone3", ""},
    {5023, "CustomerCity", "ClientVille", ""},
    {5024, "About", "Concerne", ""},
    {5025, "Countermark", "Contremarque", ""},
    {5026, "CreationDate", "DateCréation", ""},
    {5027, "UpdateDate", "DateMiseAJour", ""},
    {5028, "ValidityDate", "DateValidité", ""},
    {5029, "AcceptanceReason", "MotifAcceptation", ""},
    {5030, "RefusalReason", "MotifRefus", ""},
    {5031, "AcceptanceDate", "DateAcceptation", ""},
    {5032, "ApplicableVATRate", "TVAApplicable", ""},
    {5033, "", "", ""},
    {5034, "CurrencyRate", "DeviseCours", ""},
    {5035, "CurrencyIdentifier", "DeviseIdentifiant", ""},
    {5036, "CurrencySymbol", "DeviseSymbole", ""},
    {5037, "EstimateNumber", "DevisNuméro", ""},
    {5038, "EstimateInternalNumber", "DevisNuméroInterne", ""},
    {5039, "EstimateVersion", "DevisVersion", ""},
    {5040, "BillbookLineCode", "EchéanceCodeLigne", ""},
    {5041, "BillbookDeadline", "EchéanceDate", ""},
    {5042, "BillbookSettlement", "EchéanceDateEncaissement", ""},
    {5043, "BillbookAppelation", "EchéanceLibellé", ""},
    {5044, "BillbookLine", "EchéanceLigne", ""},
    {5045, "BillbookAmount", "EchéanceMontant", ""},
    {5046, "BillbookPercentage", "EchéancePourcentage", "EchéancePourcent"},
    {5047, "Status", "Etat", ""},
    {5048, "StatusRank", "EtatRang", ""},
    {5049, "FileNameWithoutExt", "Fichier", ""},
    {5050, "ExtraInfoChoice", "InformationChoix", ""},
    {5051, "ExtraInfoChoiceCode", "InformationChoixCode", ""},
    {5052, "ExtraInfoTitle", "InformationTitre", ""},
    {5053, "InstallationComment", "InstallationCommentaire", ""},
    {5054, "InstallationFrom", "InstallationDébut", ""},
    {5055, "InstallationTo", "InstallationFin", ""},
    {5056, "InstallationDay", "InstallationJour", ""},
    {5057, "InstallationWeek", "InstallationSemaine", ""},
    {5058, "FreeText", "IntituléLibre", ""},
    {5059, "FreeTextTitle", "IntituléLibreTitre", ""},
    {5060, "DeliveryAddress1", "LivraisonAdresse1", ""},
    {5061, "DeliveryAddress2", "LivraisonAdresse2", ""},
    {5062, "DeliveryAddress3", "LivraisonAdresse3", ""},
    {5063, "DeliveryTitle", "LivraisonCivilité", ""},
    {5064, "DeliveryTitleCode", "LivraisonCivilitéCode", ""},
    {5065, "DeliveryZIP", "LivraisonCodePostal", "DeliveryPostCode"},
    {5066, "DeliveryComment", "LivraisonCommentaire", ""},
    {5067, "DeliveryBegin", "LivraisonDébut", ""},
    {5068, "DeliveryEnd", "LivraisonFin", ""},
    {5069, "DeliveryDay", "LivraisonJour", ""},
    {5070, "DeliveryName", "LivraisonNom", ""},
    {5071, "DeliveryCountry", "LivraisonPays", ""},
    {5072, "DeliveryCountryCode", "LivraisonPaysCode", ""},
    {5073, "DeliveryExt", "LivraisonPoste", ""},
    {5074, "DeliveryWeek", "LivraisonSemaine", ""},
    {5075, "DeliveryPhone", "LivraisonTéléphone", ""},
    {5076, "DeliveryCity", "LivraisonVille", ""},
    {5077, "DecisionWeek", "SemaineDécision", ""},
    {5078, "SiteAddress1", "SiteAdresse1", ""},
    {5079, "SiteAddress2", "SiteAdresse2", ""},
    {5080, "SiteAddress3", "SiteAdresse3", ""},
    {5081, "SiteCapital", "SiteCapital", ""},
    {5082, "SiteCode", "SiteCode", ""},
    {5083, "SiteActivityCode", "SiteCodeAPE", ""},
    {5084, "SiteZIP", "SiteCodePostal", "SitePostCode"},
    {5085, "SiteEmail", "SiteEmail", ""},
    {5086, "SiteFax", "SiteFax", ""},
    {5087, "SiteCorporateStatus", "SiteFormeSociale", ""},
    {5088, "SiteIdentifier", "SiteIdentifiant", ""},
    {5089, "SiteDeliveryAddress1", "SiteLivraisonAdresse1", ""},
    {5090, "SiteDeliveryAddress2", "SiteLivraisonAdresse2", ""},
    {5091, "SiteDeliveryAddress3", "SiteLivraisonAdresse3", ""},
    {5092, "SiteDeliveryTitle", "SiteLivraisonCivilité", ""},
    {5093, "SiteDeliveryTitleCode", "SiteLivraisonCivilitéCode", ""},
    {5094, "SiteDeliveryZIP", "SiteLivraisonCodePostal", "SiteDeliveryPostCode"},
    {5095, "SiteDeliveryName", "SiteLivraisonNom", ""},
    {5096, "SiteDeliveryCountry", "SiteLivraisonPays", ""},
    {5097, "SiteDeliveryCountryCode", "SiteLivraisonPaysCode", ""},
    {5098, "SiteDeliveryExt", "SiteLivraisonPoste", ""},
    {5099, "SiteDeliveryPhone", "SiteLivraisonTéléphone", ""},
    {5100, "SiteDeliveryCity", "SiteLivraisonVille", ""},
    {5101, "SiteIntraEECVATNumber", "SiteNoIntraCommunautaire", ""},
    {5102, "SiteRegistrationNumber", "SiteNoSIRET", ""},
    {5103, "SiteCountry", "SitePays", ""},
    {5104, "SiteExt", "SitePoste", ""},
    {5105, "SiteInternetSite", "SiteSiteInternet", ""},
    {5106, "SiteCompany", "SiteSociété", ""},
    {5107, "SitePhone", "SiteTéléphone", ""},
    {5108, "SiteCity", "SiteVille", ""},
    {5109, "TopicDescription", "SujetLibellé", ""},
    {5110, "TopicIdentifier", "SujetIdentifiant", ""},
    {5111, "SellerAddress1", "VendeurAdresse1", ""},
    {5112, "SellerAddress2", "VendeurAdresse2", ""},
    {5113, "SellerAddress3", "VendeurAdresse3", ""},
    {5114, "SellerTitle", "VendeurCivilité", ""},
    {5115, "SellerTitleCode", "VendeurCivilitéCode", ""},
    {5116, "SellerZIP", "VendeurCodePostal", "SellerPostCode"},
    {5117, "SellerSiteCode", "VendeurCodeSite", ""},
    {5118, "SellerIdentifier", "VendeurId", ""},
    {5119, "SellerInitials", "VendeurInitiales", ""},
    {5120, "SellerName", "VendeurNom", ""},
    {5121, "SellerSiteName", "VendeurNomSite", ""},
    {5122, "SellerCountry", "VendeurPays", ""},
    {5123, "SellerCountryCode", "VendeurPaysCode", ""},
    {5124, "SellerFirstName", "VendeurPrénom", ""},
    {5125, "SellerPhone", "VendeurTéléphone", ""},
    {5126, "SellerCity", "VendeurVille", ""},
};

// Compares one French or alternate name with the text; the dictionary's comparison answers 0 for
// equal keys. Many rows leave a column empty, which stands for no name at all, so an empty name is
// refused before the comparison runs. Row 5033, whose three names are all empty, can therefore
// never match here, whatever the comparison makes of an empty key.
bool Loose(const char* name, const char* text) {
    return name[0] && DICO_CompareKeys(name, text) == 0;
}

} // namespace

// Gives a pointer into the constant table itself, so there is nothing to free and the pointer
// stays good for the whole run. A caller can walk the table from 0 until null comes back: 302 is
// the last row, 303 gives null. kKeywordRowCount is also the declared length of the array, so it
// must change together with the rows: set too high, it would leave rows at the end with id 0 and
// null name pointers, which the lookups would then read.
const KEYWORDROW* KEYWORD_UseRow(int i) {
    return i >= 0 && i < kKeywordRowCount ? &kRows[i] : nullptr;
}

// Makes one pass over the table and filters by id before it compares names. Row order outranks the
// kind of match: a loose French match in an earlier row beats an exact English match in a later
// one. With "PUAchatFrancsHT" in the Object range (4301, 49), the first row of 4318 does not
// match, the second one does, and 4318 is the answer.
int KEYWORD_FindInRange(const char* text, int first, int count) {
    // An empty text has to be turned away here: strcmp would find it equal to the empty English
    // name of row 4112, and a search in the Supplier range would answer 4112.
    if (!text || !*text) return 0;
    // The end is exclusive and computed in 64 bits, so a first id near the top of the int range
    // cannot overflow: 2147483647 + 1 is still greater than first. A count of zero or less makes
    // an empty range, and the answer is 0.
    const int64_t end = int64_t(first) + count;
    for (const KEYWORDROW& row : kRows) {
        // Rows outside the range are skipped and do not end the scan, because the table is not
        // sorted by id. Rows 4182 and 4183 stand between 4173 and 4174, so for a range of 4151 to
        // 4180 a scan that stopped at 4182 would miss 4174 to 4180.
        if (row.id < first || row.id >= end) continue;
        // English names must match byte for byte, case included: "width" does not match "Width"
        // here. The text then still gets its chance against the French and alternate names of the
        // same row, before the next row is looked at.
        if (std::strcmp(row.english, text) == 0) return row.id;
        if (Loose(row.french, text) || Loose(row.alternate, text)) return row.id;
    }
    return 0;
}

// Reads the class by two cuts and one search: "@Scene.Width()" becomes "@Scene", then "Scene",
// which is row 3504. The '@' may be left out, and the French names serve as well: "Rubrique.Nom"
// gives 3505.
int KEYWORD_GetClass(const char* text) {
    if (!text) return 0;
    char part[80];
    // The cut at the '.' comes before the search for '@', so an '@' inside the arguments is not
    // taken for the start of the class: "Scene.Comment(a@b)" is down to "Scene" by then.
    ST4(text, part, sizeof part, '.', 0);
    const char* name = part;
    // Whatever stands before the first '@' is dropped, so text in front of an expression does no
    // harm: "Total @Scene" leaves "Scene".
    if (const char* at = std::strchr(part, '@')) name = at + 1;
    // The 8 covers the class ids 3501 to 3508 and has to grow with a ninth class. The narrow range
    // also keeps field names out: "Width" is no class, although the table has rows of that name.
    // Customer and Internal are found here too, even though they have no range of fields.
    return KEYWORD_FindInRange(name, kKeywordCustomer, 8);
}

// Looks the class up in a short list of ranges. The answer tells whether the outputs were filled:
// on false both keep what the caller had in them, so a caller must test the answer or set them
// beforehand.
bool KEYWORD_ClassRange(int classId, int* first, int* count) {
    // Each entry holds the first id and the number of ids, so the last id is first + count - 1:
    // 4151 + 49 - 1 = 4199 for Scene. The count is of ids, not of rows: Object has 49 ids in 51
    // rows, since 4318 and 4319 come twice. The ranges do not overlap, which keeps an id in one
    // class. A keyword added behind the end of its class, such as 4350 for Object, stays unknown
    // to KEYWORD_GetField until the count here is raised.
    static const struct {
        int classId, first, count;
    } kRanges[] = {
        {kKeywordSystem, 4001, 3},   {kKeywordSupplier, 4101, 12}, {kKeywordScene, 4151, 49},
        {kKeywordHeading, 4201, 51}, {kKeywordBase, 5001, 126},    {kKeywordObject, 4301, 49},
    };
    for (const auto& r : kRanges)
        if (r.classId == classId) {
            // Either output may be null; with both null the call only asks whether the class has
            // fields.
            if (first) *first = r.first;
            if (count) *count = r.count;
            return true;
        }
    return false;
}

// For "@Scene.Width()" and class 0, the name becomes "Width", the class 3504 and the range 4151 to
// 4199, where row 4157 matches. A class given by the caller wins over the one in the text, which
// is then not even read: "@Object.Width" asked with 3504 gives 4157, not Object's 4329.
int KEYWORD_GetField(const char* text, int classId) {
    if (!text) return 0;
    char part[120];
    // The arguments are cut off before the dot is looked for, because they may contain dots
    // themselves. "Width(1.5)" with class 3504 is searched as "Width"; with the steps the other
    // way round the name would be "5)".
    ST4(text, part, sizeof part, '(', 0);
    const char* name = part;
    // A text without a dot is taken as the bare field name, which makes sense only when the caller
    // gives the class. A leading '@' goes away only together with the class name in front of the
    // dot.
    if (const char* dot = std::strchr(part, '.')) name = dot + 1;
    // The class is read from the whole text, since KEYWORD_GetClass makes its own cut. When it
    // finds none the class stays 0, which has no range, and the next test ends the call with 0.
    if (classId == 0) classId = KEYWORD_GetClass(text);
    int first = 0, count = 0;
    if (!KEYWORD_ClassRange(classId, &first, &count)) return 0;
    return KEYWORD_FindInRange(name, first, count);
}

// Takes the name from the first row with the id, so going from name to id and back may give
// another name: "PUAchatFrancsHT" is found as 4318, and 4318 loads "PurchaseUnitPriceVATExcl". An
// answer of 1 does not promise a text either: 4112 has no English name and loads an empty one.
int KEYWORD_Load(int id, char* buffer, int size) {
    for (const KEYWORDROW& row : kRows) {
        if (row.id != id) continue;
        // Without a buffer, or with no room in it, the call only tells whether the id exists. The
        // test on size must also come before the subtraction below: a size of 0 would become -1
        // and, as size_t, a huge limit for the copy.
        if (buffer && size > 0) {
            // A name that is too long is cut to leave room for the NUL: "Supplier" into 5 bytes
            // copies min(8, 4) = 4 characters and gives "Supp". With a size of 1 only the NUL is
            // written.
            const size_t n = std::min(std::strlen(row.english), size_t(size - 1));
            std::memcpy(buffer, row.english, n);
            buffer[n] = 0;
        }
        return 1;
    }
    return 0;
}
