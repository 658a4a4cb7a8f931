// The four automation classes as data: one row per method, in slot order. Each row gives the
// method's name, its parameters as the type library gives them, its result, the engine export
// it calls and the arguments it passes, and its output buffers. The dispatch members, the type
// information and the dual interfaces' tables are all made from these rows.
//
// Parameters: "Name:T" separated by blanks, T one of L (Long), S (String), B (Boolean),
// D (Double), V (Variant); a leading "=" marks a parameter passed by value (every other one is
// by reference).
// Arguments of the export, in its order: "3" parameter 3 as it is, "3-" parameter 3 minus 1
// (a rank counted from 1), "#8" the number 8, "''" an empty text, "b0" output buffer 0,
// "n0" the size of buffer 0, "c2" a buffer holding parameter 2's text, which the export
// rewrites (buffers numbered in their order of appearance).
#pragma once

#include <cstddef>

namespace orvantis {

// Describes each automation method as one call into the engine, or as the name of a body that does
// the work instead. The caller's parameters, counted from 0, are picked, reordered, lowered by one
// or joined by constants as args says; the export answers a number and may fill buffers, and
// Result says how these become the method's value. A row's position is its slot: slots 0 to 6
// belong to IUnknown and IDispatch, so the first row is slot 7 and EndSession, third in
// kAppliRows, is slot 9. Moving a row therefore changes the interface that clients were built
// against.
enum class Result : unsigned char {
    // Fits exports whose answer is a plain success flag, such as CAT_IsLoaded behind IsLoaded. It
    // must not be used for an export that answers a rank counted from 0: rank 0, a success, would
    // read as False, and -1, meaning none, would read as True because it is not zero. Found and
    // Rank exist for those answers. Rows whose exportName starts with "@" use this kind too, and
    // there it gives the type of the method's answer while the named body does the work.
    Bool,   // True when the export answered non-zero
    // The export is called for its effect and its answer is not passed on, so a caller cannot
    // learn from the result whether the call worked. Four rows use it, all in kAppliRows:
    // CenterWindow, SetSessionTimeout, SetRootDirectory and ShowMessages. None of them takes a
    // SessionId; their single parameter is a window handle, a number of minutes, a folder or a
    // switch. Changing such a row to Bool would make the export's answer visible to callers that
    // have so far been given True whatever happened.
    True,   // always True
    // Used by InsertLine of kDicoRows, whose export answers the rank of a line counted from 0. The
    // test is for 0 or more, not for non-zero: an answer of 0, the first line, gives True, and -1
    // gives False, where Bool would give the opposite in both cases. The rank itself is dropped,
    // so the caller learns that there is a line but not which one; a method that has to hand the
    // rank back needs Rank instead.
    Found,  // True when the export answered a line rank (0 or more)
    // Serves counts, object ids, handles, angles and coordinates, where 0 and negative numbers may
    // have a meaning of their own and must reach the caller as they are. The method's name does
    // not decide the kind: TableGetActiveLineRank and TableSelectionGetFirstLineRank are Long and
    // pass the export's number on without adding 1, while TableGetLineRankFromCode is Rank and
    // adds it. Look at the row before feeding such a number into a parameter marked "-" in args,
    // which takes 1 off again.
    Long,   // the export's answer unchanged
    // The counterpart of the "-" mark in args: the engine counts ranks from 0 and the callers from
    // 1, so one side subtracts and the other adds. If CT0011 answers 4, TableGetLineRankFromCode
    // returns 5, and passing 5 as LineRank to TableGetLine sends 4 again through its "3-".
    // SceneGetActiveShapeRank and SceneSetActiveShapeRank form the same pair. Since -1 becomes 0,
    // a caller tests for 0 to see that nothing was found; handing that 0 on as a rank would send
    // -1 to the next export.
    Rank,   // the export's rank plus 1: its -1 (none) becomes 0
    // The export's number only says whether there is a text; the text itself comes from the
    // buffer. A row of this kind that names an export therefore needs a "b0" in args and a size
    // for buffer 0, as in GetLanguage with "0 b0" and {8}. Rows with an "@" body give no buffers,
    // since args and sizes describe an export call. The caller gets the same empty text when the
    // export answered 0 and when it succeeded but wrote nothing, so the two cases cannot be told
    // apart from the result.
    String, // buffer 0 up to its NUL, "" when the export answered 0
    // Joins two texts that the export hands back together, such as the finish types and finishes
    // of a configuration, or a code and its name. With "A1" in buffer 0 and "Oak" in buffer 1 the
    // caller gets "A1;;Oak" and splits it at the double semicolon. Two empty texts after a
    // successful call give ";;", which differs from the "" of a failed one. The row needs sizes
    // for both buffers, and their order in args fixes which text comes first, whether they are
    // named by "b0 b1", "c2 c3" or "b0 c2".
    Pair,   // buffer 0, ";;" and buffer 1, "" when the export answered 0
    // For looking up translations: a text without a translation is shown as its key rather than as
    // nothing. The key is answered both when the export answers 0 and when it succeeds with an
    // empty buffer. Two rows use it, DicoGetStringFromKey and GetStringFromKey, and both set
    // keyParam to 1, their KeyString. A caller cannot tell a missing translation from one that
    // equals its key. A row of this kind must set keyParam, because the default of -1 names no
    // parameter.
    KeyOr,  // as String, but the key parameter itself when the text would be empty
};

// An aggregate filled by position in the tables below, so the order of the fields is part of every
// row: swapping exportName and args, both const char*, would still compile and only go wrong when
// the method is used. A new field belongs at the end with a default value, as keyParam has, so
// that the existing rows stay valid. The texts are string literals that live as long as the
// program; nothing here is owned or freed, and the rows can be constexpr.
struct MethodRow {
    // The method's name within its own class, not across all four tables. FileNew, for one, stands
    // in kCatalogRows with four parameters, in kDicoRows with two and in kSceneRows with five, and
    // IsLoaded is in both the catalogue and the scene table. Code that looks a method up therefore
    // has to choose the table first. Late-bound clients ask for a method by this text, so changing
    // its spelling breaks them even when the slot stays the same.
    const char* name;
    // Parameters are counted from 0 by their place here, and args refers to those numbers: in
    // "SessionId:L Text:S" the session is 0 and the text 1. Inserting one in the middle shifts the
    // later numbers, so args and keyParam must follow. A parameter need not reach the export:
    // InsertMenuItem declares IconFileName as number 4, but its args go from 3 to "5-". Write
    // exactly one colon for each parameter, because ParamCount counts colons. The "=" stands
    // before the name, as in "=SessionId:L" of GenericSetCatalogFileName.
    const char* params;
    // Has to agree with args and buffers, which the compiler does not check. Bool, True, Found,
    // Long and Rank work from the export's number alone and need no buffer; String and KeyOr read
    // buffer 0; Pair reads buffers 0 and 1. Seen from the caller, the first three give True or
    // False, Long and Rank a number, and the last three a text, so a change within one of these
    // groups alters the meaning of the answer, and a change between groups alters the method's
    // type as well.
    Result result;
    // Test for null before looking at the first character for "@". Several methods may share one
    // export and differ only in args: the six catalogue lists from CatalogGetSectionsList to
    // CatalogGetModelsList all call AA1001, with "#1" for sections, "#2" for blocks, "#3" for
    // articles and "#8" for models as the third argument. A change to how AA1001 is called
    // therefore concerns all six rows. The name is plain text, so a misspelt one still compiles.
    const char* exportName; // null: the method has no body in this library yet; "@name": the
                            // body of that name (method_body.h) does the work
    const char* args;
    // Sizes of buffers 0 and 1; a size left out is 0, so {255} gives one buffer and {} none.
    // Numbers follow the order of appearance in args: in GenericModifyFinishesConfig, "b0" comes
    // first and "c2" after it, so the text of parameter 2 is in buffer 1. Where args has "n0" the
    // export is told the size. Where it has not, as in CatalogGetName with "0 b0", the size stands
    // only here and must stay large enough for what the export writes. A "c" buffer must also hold
    // the caller's text.
    int buffers[2];
    // Counted from 0 like the numbers in args, which is why "none" is -1: 0 would already mean the
    // first parameter. For DicoGetStringFromKey, with "SessionId:L KeyString:S LanguageCode:S",
    // the value 1 picks KeyString. The parameter chosen must be an S, since it is answered in
    // place of a text. As the last field, and with a default, it can be left out by every row that
    // is not KeyOr, and those rows end with their buffers.
    int keyParam = -1; // KeyOr: the parameter answered instead of an empty text
};

// Parameters a row declares (constant, so that the dual interfaces' slots take them).
constexpr int ParamCount(const char* params) {
    // Starts at 0 so that a method declared with an empty parameter text gives 0 without entering
    // the loop's body. The local variable and the loop are allowed in a constexpr function since
    // C++14, so the count can be worked out while compiling, straight from a row of the constexpr
    // tables.
    int n = 0;
    // Counts colons because there is one for each parameter, while the blanks between them are one
    // fewer: "SessionId:L Text:S" has two colons and one blank, and gives 2. The type letter and a
    // leading "=" do not affect the count, nor would a doubled blank. The text must not be null,
    // as the first test already reads a character; in a constant expression a null would stop the
    // compilation.
    for (const char* p = params; *p; ++p)
        if (*p == ':') ++n;
    // The number of parameters the caller passes, not of arguments the export receives.
    // CatalogGetSectionsList gives 4 here, while its args list ten entries, because constants,
    // empty texts, the buffer and its size are added on the way. Use this count for the shape of
    // the automation method, and take the export's argument count from args.
    return n;
}

// _Appli: from slot 7, DISPIDs from 0x600301A8.
inline constexpr MethodRow kAppliRows[] = {
    {"StartSession", "IniFileNameWithoutPath:S", Result::Long, "A10001", "0", {}},
    {"StartSessionFromCallParams", "CallParamsBlock:L", Result::Long, "A10011", "0", {}},
    {"EndSession", "SessionId:L", Result::Bool, "A10003", "0", {}},
    {"SetLanguage", "SessionId:L Language:S", Result::Bool, "A10007", "0 1", {}},
    {"GetLanguage", "SessionId:L", Result::String, "A10008", "0 b0", {8}},
    {"GetTranslatedText", "SessionId:L Text:S", Result::String, "A10010", "0 1 b0 n0", {255}},
    {"InsertMenuItem", "SessionId:L MenuItemText:S AccelControlKey:L AccelKeyCode:L IconFileName:S MenuRank:L ItemRank:L DLLFileName:S ClassName:S FunctionName:S", Result::Bool, "APP_InsertMenuItem", "0 1 2 3 5- 6- 7 8 9", {}},
    {"InsertTessarkMenuItem", "SessionId:L MenuItemText:S AccelControlKey:L AccelKeyCode:L IconFileName:S MenuRank:L ItemRank:L DLLFileName:S ClassName:S FunctionName:S", Result::Bool, "APP_TessarkInsertMenuItem", "0 1 2 3 5- 6- 7 8 9", {}},
    {"GetCallParamsWindow", "SessionId:L", Result::Long, "A10012", "0", {}},
    {"SetCallParamsInfo", "SessionId:L Value:S InfoType:L", Result::Bool, "A10014", "0 1 2", {}},
    {"GetCallParamsInfo", "SessionId:L InfoType:L", Result::String, "A10013", "0 b0 1", {1024}},
    {"CenterWindow", "WindowHandle:L", Result::True, "A10009", "0", {}},
    {"GetCatalogsList", "SessionId:L AllItems:B Format:S", Result::String, "AA1000", "0 1 2 b0", {32000}},
    {"CatalogGetName", "CatalogFileName:S", Result::String, "CF1000", "0 b0", {255}},
    {"CatalogGetCode", "CatalogFileName:S", Result::String, "CF1001", "0 b0", {255}},
    {"CatalogGetPackCode", "CatalogFileName:S", Result::String, "CF1002", "0 b0", {255}},
    {"CatalogConvertToCCA", "CatalogFileName:S", Result::Bool, "CATFILE_FileSaveCCA", "0", {}},
    {"CatalogGetSectionsList", "SessionId:L CatalogFileName:S AllItems:B Format:S", Result::String, "AA1001", "0 1 #1 #0 2 '' '' 3 b0 n0", {32000}},
    {"CatalogGetBlocksList", "SessionId:L CatalogFileName:S SectionRank:L AllItems:B Format:S", Result::String, "AA1001", "0 1 #2 2- 3 '' '' 4 b0 n0", {32000}},
    {"CatalogGetValidBlocksList", "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S SectionRank:L AllItems:B Format:S", Result::String, "AA1001", "0 1 #2 4- 5 2 3 6 b0 n0", {32000}},
    {"CatalogGetArticlesList", "SessionId:L CatalogFileName:S BlockRank:L AllItems:B Format:S", Result::String, "AA1001", "0 1 #3 2- 3 '' '' 4 b0 n0", {32000}},
    {"CatalogGetValidArticlesList", "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S BlockRank:L AllItems:B Format:S", Result::String, "AA1001", "0 1 #3 4- 5 2 3 6 b0 n0", {32000}},
    {"CatalogGetModelsList", "SessionId:L CatalogFileName:S AllItems:B Format:S", Result::String, "AA1001", "0 1 #8 #0 2 '' '' 3 b0 n0", {32000}},
    {"CatalogModifyFinishesConfig", "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S ModifiedLine:L NewFinish:L", Result::Pair, "CG0003", "0 1 c2 c3 4- 5", {32768, 32768}},
    {"CatalogGetFinishTypeName", "SessionId:L CatalogFileName:S FinishTypeRank:L", Result::String, "CG0004", "0 1 2 b0", {255}},
    {"CatalogGetFinishTypeCode", "SessionId:L CatalogFileName:S FinishTypeRank:L", Result::String, "CG0006", "0 1 2 b0", {256}},
    {"CatalogGetFinishTypeNumber", "SessionId:L CatalogFileName:S FinishTypeRank:L", Result::Long, "CG0005", "0 1 2", {}},
    {"CatalogGetFinishCodeAndName", "SessionId:L CatalogFileName:S FinishTypeRank:L FinishRank:L", Result::Pair, "CG0007", "0 1 2 3 b0 b1", {255, 255}},
    {"CatalogGetLinearArticlesList", "SessionId:L CatalogFileName:S LinearType:L", Result::String, "CG0008", "0 1 2 b0 n0", {4096}},
    {"CatalogExportArticleImage", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "AA1002", "0 1 2 3 4 5 6 7 8 9 10 11 12", {}},
    {"SetSessionTimeout", "MinutesNb:L", Result::True, "A10004", "0", {}},
    {"SetRootDirectory", "RootDirectory:S", Result::True, "A10005", "0", {}},
    {"ShowMessages", "Show:B", Result::True, "A10006", "0", {}},
    {"SceneGetCounterMark", "SceneFileName:S", Result::String, "SFL000", "0 b0", {256}},
    {"SceneGetClientEmail", "SceneFileName:S", Result::String, "SFL001", "0 b0", {256}},
    {"EmailSend", "RecipientName:S RecipientAddress:S CC:S Subject:S Body:S AttachedFilesPathsList:S AttachedFilesNamesList:S ShowDialog:B", Result::Long, "MAIL_Send", "0 1 2 3 4 5 6 7", {}},
};

// _Catalog: from slot 7, DISPIDs from 0x60030027.
inline constexpr MethodRow kCatalogRows[] = {
    {"FileNew", "SessionId:L BaseCatalogFileName:S Measurement:L CatalogType:L", Result::Bool, "CF0000", "0 1 2 3", {}},
    {"FileLoad", "SessionId:L CatalogFileName:S Password:S", Result::Bool, "CF0001", "0 1 2", {}},
    {"FileSave", "SessionId:L CatalogFileName:S", Result::Bool, "CF0002", "0 1", {}},
    {"FileExportImage", "SessionId:L ArticleRank:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "CF0003", "0 1- 2 3 4 5 6 7 8 9 10", {}},
    {"FileExportModelImage", "SessionId:L FinishTypesList:S FinishesList:S ImageFileName:S XRes:L YRes:L JPEGQuality:L AntiAliasing:L", Result::Bool, "CF0004", "0 1 2 3 4 5 7", {}},
    {"FileExportFamilyFinishImage", "SessionId:L FinishTypeRank:L FinishRank:L TextureRank:L Width:L Depth:L ImageFileName:S XRes:L YRes:L JPEGQuality:V AntiAliasing:L", Result::Bool, "CF0005", "0 1- 2- 3- 4 5 6 7 8 10", {}},
    {"FileExportModelFinishImage", "SessionId:L FinishTypeRank:L FinishRank:L TextureRank:L Width:L Depth:L ImageFileName:S XRes:L YRes:L JPEGQuality:V AntiAliasing:L", Result::Bool, "CF0006", "0 1- 2- 3- 4 5 6 7 8 10", {}},
    {"FileExportResource", "SessionId:L LineRank:L ResourceFileName:S", Result::Bool, "CF0007", "0 1- 2", {}},
    {"IsLoaded", "SessionId:L", Result::Bool, "CAT_IsLoaded", "0", {}},
    {"GetInfo", "SessionId:L InfoType:L", Result::String, "C10000", "0 b0 1", {32000}},
    {"SetInfo", "SessionId:L InfoValue:S InfoType:L", Result::Bool, "C10001", "0 1 2", {}},
    {"TableAddLines", "SessionId:L Table:L ClusterRank:L NbLines:L", Result::Rank, "CT0005", "0 1 2- 3", {}},
    {"TableInsertLines", "SessionId:L Table:L ClusterRank:L LineRank:L NbLines:L", Result::Rank, "CT0006", "0 1 2- 3- 4", {}},
    {"TableDeleteLines", "SessionId:L Table:L ClusterRank:L LineRank:L NbLines:L", Result::Rank, "CT0007", "0 1 2- 3- 4", {}},
    {"TableGetLineInfo", "SessionId:L Table:L ClusterRank:L LineRank:L InfoColumnRank:L", Result::String, "CT0008", "0 1 2- 3- 4- b0 n0", {32768}},
    {"TableSetLineInfo", "SessionId:L Table:L ClusterRank:L LineRank:L InfoColumnRank:L InfoValue:S", Result::Bool, "CT0009", "0 1 2- 3- 4- 5", {}},
    {"TableGetLine", "SessionId:L Table:L ClusterRank:L LineRank:L", Result::String, "CT0010", "0 1 2- 3- b0 n0", {32768}},
    {"TableGetLineRankFromCode", "SessionId:L Table:L ClusterRank:L LineRank:L Code:S BackScan:B", Result::Rank, "CT0011", "0 1 2- 3- 4 5", {}},
    {"TableGetLineRankFromName", "SessionId:L Table:L ClusterRank:L LineRank:L Name:S BackScan:B", Result::Rank, "CT0012", "0 1 2- 3- 4 5", {}},
    {"TableGetLinesNb", "SessionId:L Table:L ClusterRank:L", Result::Long, "CT0004", "0 1 2-", {}},
    {"TableGetClusterRankFromLineRank", "SessionId:L Table:L LineRank:L", Result::Rank, "CT0000", "0 1 2-", {}},
    {"TableGetFirstLineRankFromClusterRank", "SessionId:L Table:L ClusterRank:L", Result::Rank, "CT0001", "0 1 2-", {}},
    {"TableGetColumnsNb", "SessionId:L Table:L", Result::Long, "CT0002", "0 1", {}},
    {"TableGetColumnTitle", "SessionId:L Table:L ClusterRank:L LineRank:L ColumnNb:L ColumnRank:L", Result::String, "CT0003", "0 1 2- 3- 4 5- b0 n0", {32768}},
    {"TableGetActiveLineRank", "SessionId:L Table:L", Result::Long, "CAT_TableGetActiveLine", "0 1", {}},
    {"TableSelectionGetFirstLineRank", "SessionId:L", Result::Long, "CAT_TableSelectionGetFirstLineRank", "0", {}},
    {"TableSelectionGetLinesNb", "SessionId:L", Result::Long, "CAT_TableSelectionGetLinesNb", "0", {}},
    {"GetClusterRankFromModelFinishType", "SessionId:L ModelRank:L FinishType:S", Result::Rank, "CR0000", "0 1- 2", {}},
    {"GetClusterRankFromModelHandleType", "SessionId:L ModelRank:L HandleType:S", Result::Rank, "CR0001", "0 1- 2", {}},
    {"GetClusterRankFromFamilyFinishType", "SessionId:L FamilyRank:L FinishType:S", Result::Rank, "CR0002", "0 1- 2", {}},
    {"AddBlock", "SessionId:L SectionCode:S BlockCode:S BlockScript:S", Result::Rank, "CA0000", "0 1 2 3", {}},
    {"AddArticle", "SessionId:L BlockCode:S Reference:S Handing:L Width:L Depth:L Height:L Price:L", Result::Rank, "CA0001", "0 1 2 3 4 5 6 7", {}},
    {"GetActiveTable", "SessionId:L", Result::Long, "CAT_GetActiveTable", "0", {}},
    {"DicoUpdate", "SessionId:L", Result::Bool, "CD0000", "0", {}},
    {"DicoGetLinesNb", "SessionId:L", Result::Long, "CD0001", "0", {}},
    {"DicoSetStringFromLineRank", "SessionId:L LineRank:L LanguageCode:S Text:S", Result::Bool, "CD0002", "0 1 2 3", {}},
    {"DicoGetStringFromLineRank", "SessionId:L LineRank:L LanguageCode:S", Result::String, "CD0003", "0 1 2 b0 n0", {32768}},
    {"DicoSetStringFromKey", "SessionId:L KeyString:S LanguageCode:S Text:S", Result::Bool, "CD0004", "0 1 2 3", {}},
    {"DicoGetStringFromKey", "SessionId:L KeyString:S LanguageCode:S", Result::KeyOr, "CD0005", "0 1 2 b0 n0", {32768}, 1},
};

// _Dico: from slot 7, DISPIDs from 0x6003004E.
inline constexpr MethodRow kDicoRows[] = {
    {"FileNew", "SessionId:L KeyLanguageCode:S", Result::Bool, "D10000", "0 1", {}},
    {"FileLoad", "SessionId:L DicoFileName:S", Result::Bool, "D10001", "0 1", {}},
    {"FileSave", "SessionId:L DicoFileName:S", Result::Bool, "D10002", "0 1", {}},
    {"InsertLine", "SessionId:L Ident:S KeyString:S", Result::Found, "D10003", "0 1 2", {}},
    {"SetStringFromKey", "SessionId:L KeyString:S KeyLanguageCode:S TranslatedString:S", Result::Bool, "D10004", "0 1 2 3", {}},
    {"GetStringFromKey", "SessionId:L KeyString:S KeyLanguageCode:S", Result::KeyOr, "D10005", "0 1 2 b0 n0", {1024}, 1},
};

// _Scene: from slot 7, DISPIDs from 0x6003069E.
inline constexpr MethodRow kSceneRows[] = {
    {"FileNew", "SessionId:L Measurement:L Width:L Depth:L WallsHeight:L", Result::Bool, "SF1016", "0 1 2 3 4", {}},
    {"FileLoad", "SessionId:L SceneFileName:S", Result::Bool, "SF1000", "0 1", {}},
    {"FileSave", "SessionId:L SceneFileName:S", Result::Bool, "SF1001", "0 1", {}},
    {"FileLoadCatalogScene", "SessionId:L CatalogFileName:S", Result::Bool, "SF1003", "0 1", {}},
    {"FileSaveCatalogScene", "SessionId:L SceneFileName:S", Result::Bool, "SF1004", "0 1", {}},
    {"FileLoadCatalog", "SessionId:L CatalogFileName:S Password:S", Result::Bool, "SF1002", "0 1 2", {}},
    {"FileExportXML", "SessionId:L ListFileName:S Factorized:B", Result::Bool, "SCN_FileExportXml", "0 2 1", {}},
    {"FileExportOrderFile", "SessionId:L SupplierId:L DeliveryYear:L DeliveryWeek:L OrderFileName:S", Result::Bool, "@FileExportOrderFile", "", {}},
    {"FileExportImage", "SessionId:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "SF1005", "0 1 2 3 4 5 6 7", {}},
    {"FileExportView", "SessionId:L HAngle:L VAngle:L AdjustedZoom:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "@FileExportView", "", {}},
    {"FileExportSelectionImage", "SessionId:L SelectionImageFileName:S XRes:L YRes:L", Result::Bool, "SF1006", "0 1 2 3 '' #-1", {}},
    {"FileExportSelectionOutlineImage", "SessionId:L PixelXRot:L PixelYRot:L Angle:D ImageFileName:S XRes:L YRes:L", Result::Bool, "@FileExportSelectionOutlineImage", "", {}},
    {"FileExportCatalogImage", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "SF1012", "0 1 2 3 4 5 6 7 8 9 10 11 12", {}},
    {"FileExportCatalogBlockImages", "SessionId:L CatalogFileName:S BlocksList:S HandingType:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "SF1015", "0 1 2 3 4 5 6 7 8 9 10 11 12", {}},
    {"FileExportCatalogOutlineImage", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L Angle:D Opened:L ImageFileName:S XRes:L YRes:L", Result::Bool, "@FileExportCatalogOutlineImage", "", {}},
    {"FileExportCatalogImageFromScript", "SessionId:L CatalogFileName:S Script:S HandingType:L Width:L Depth:L Height:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "SF1013", "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", {}},
    {"FileExportImageFromScript", "SessionId:L CatalogFileName:S Script:S HandingType:L Width:L Depth:L Height:L X:L Y:L Altitude:L AltitudeType:L OXYAngle:D Opened:L AdjustedZoom:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "@FileExportImageFromScript", "", {}},
    {"FileExportBOMList", "SessionId:L ListFileName:S ListType:L FormatName:S Factorized:B Concatenate:B", Result::Bool, "SCN_FileExportList", "0 2 4 3 1 5", {}},
    {"FileExportSelectionMap", "SessionId:L ImageFileName:S XRes:L YRes:L", Result::Bool, "SCN_FileExportSelectionMap", "0 1 2 3", {}},
    {"ZoomEnlarge", "SessionId:L ImageResX:L ImageResY:L PixelX1:L PixelY1:L PixelX2:L PixelY2:L", Result::Bool, "SZ1000", "0 1 2 3 4 5 6", {}},
    {"ZoomReduce", "SessionId:L", Result::Bool, "SZ1003", "0", {}},
    {"ZoomInitial", "SessionId:L", Result::Bool, "SZ1004", "0", {}},
    {"ZoomAdjusted", "SessionId:L", Result::Bool, "SZ1005", "0", {}},
    {"ZoomFromPoint", "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L ZoomPercentage:L", Result::Bool, "SZ1001", "0 1 2 3 4 5", {}},
    {"ZoomMove", "SessionId:L ImageResX:L ImageResY:L StartPixelX:L StartPixelY:L EndPixelX:L EndPixelY:L", Result::Bool, "SZ1002", "0 1 2 3 4 5 6", {}},
    {"ViewSetMode", "SessionId:L ViewMode:L", Result::Bool, "SV0000", "0 1", {}},
    {"ViewSetObserverHAngle", "SessionId:L Angle:L", Result::Bool, "@ViewSetObserverHAngle", "", {}},
    {"ViewSetObserverVAngle", "SessionId:L Angle:L", Result::Bool, "SV0005", "0 1", {}},
    {"ViewSetObserverX", "SessionId:L Value:L", Result::Bool, "SV0009", "0 1", {}},
    {"ViewSetObserverY", "SessionId:L Value:L", Result::Bool, "SV0010", "0 1", {}},
    {"ViewSetObserverZ", "SessionId:L Value:L", Result::Bool, "SV0011", "0 1", {}},
    {"ViewGetMode", "SessionId:L", Result::Long, "SV0001", "0", {}},
    {"ViewGetObserverHAngle", "SessionId:L", Result::Long, "@ViewGetObserverHAngle", "", {}},
    {"ViewGetObserverVAngle", "SessionId:L", Result::Long, "SV0003", "0", {}},
    {"ViewGetObserverX", "SessionId:L", Result::Long, "SV0006", "0", {}},
    {"ViewGetObserverY", "SessionId:L", Result::Long, "SV0007", "0", {}},
    {"ViewGetObserverZ", "SessionId:L", Result::Long, "SV0008", "0", {}},
    {"FileGetPointedObject", "SessionId:L ImageFileName:S XRes:L YRes:L", Result::Long, "SCN_FileGetPointedObjectId", "0 1 2 3", {}},
    {"FileGetSelectionPoints", "SessionId:L ImageResX:L ImageResY:L", Result::String, "SF1007", "0 b0 n0 1 2", {32768}},
    {"FileGetSelectionOutlinePoints", "SessionId:L ImageResX:L ImageResY:L PixelXRot:L PixelYRot:L Angle:D", Result::String, "@FileGetSelectionOutlinePoints", "", {}},
    {"FileGetCatalogOutlinePoints", "SessionId:L ImageResX:L ImageResY:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L Angle:D Opened:L", Result::String, "@FileGetCatalogOutlinePoints", "", {}},
    {"EditUndo", "SessionId:L", Result::Bool, "@EditUndo", "", {}},
    {"EditIsUndoPossible", "SessionId:L", Result::Bool, "SE1001", "0", {}},
    {"EditIsRedoPossible", "SessionId:L", Result::Bool, "SE1002", "0", {}},
    {"EditDelete", "SessionId:L", Result::Bool, "SE1010", "0", {}},
    {"EditPlaceLinearObject", "SessionId:L CatalogFileName:S ArticleRef:S FinishesList:S Place:L", Result::Bool, "SE1013", "0 1 2 3 4", {}},
    {"EditReplaceSelection", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L Opened:L", Result::Bool, "SE1014", "0 1 2 3 4 5 6 7", {}},
    {"EditSelectAll", "SessionId:L", Result::Bool, "SE1015", "0", {}},
    {"EditReverseSelection", "SessionId:L", Result::Bool, "SE1016", "0", {}},
    {"EditSelectFromRectangle", "SessionId:L ImageResX:L ImageResY:L PixelX1:L PixelY1:L PixelX2:L PixelY2:L MultipleSelection:B", Result::Bool, "@EditSelectFromRectangle", "", {}},
    {"EditCopyTable", "SessionId:L", Result::Bool, "SCN_EditCopyTable", "0", {}},
    {"EditIsInTableView", "SessionId:L", Result::Bool, "SE1003", "0", {}},
    {"SelectionMove", "SessionId:L SceneXOrig:L SceneYOrig:L SceneZOrig:L OXYAngleOrig:D OYZAngleOrig:D OZXAngleOrig:D SceneXExt:L SceneYExt:L SceneZExt:L OXYAngleExt:D OYZAngleExt:D OZXAngleExt:D Distance:D Duplicate:B Percussion:B", Result::Bool, "@SelectionMove", "", {}},
    {"SelectionPixelMove", "SessionId:L ImageResX:L ImageResY:L PixelXOrig:L PixelYOrig:L OXYAngleOrig:D PixelXExt:L PixelYExt:L OXYAngleExt:D Distance:D Duplicate:B Percussion:B", Result::Bool, "@SelectionPixelMove", "", {}},
    {"SelectionRotate", "SessionId:L OXYAngle:D OYZAngle:D OZXAngle:D", Result::Bool, "@SelectionRotate", "", {}},
    {"SelectionDimension", "SessionId:L", Result::Bool, "SSL007", "0", {}},
    {"SelectionOpen", "SessionId:L", Result::Bool, "SSL008", "0", {}},
    {"SelectionClose", "SessionId:L", Result::Bool, "SSL009", "0", {}},
    {"SelectionHide", "SessionId:L", Result::Bool, "SSL010", "0", {}},
    {"SelectionShow", "SessionId:L", Result::Bool, "SSL011", "0", {}},
    {"SelectionSetList", "SessionId:L SelectionList:S", Result::Bool, "SSL003", "0 1", {}},
    {"ObjectSetKeywordInfo", "SessionId:L ObjectId:L Value:S Keyword:S", Result::Bool, "SO1001", "0 1 3 2", {}},
    {"ObjectSetInfo", "SessionId:L ObjectId:L Value:S InfoType:L", Result::Bool, "SO1003", "0 1 3 2", {}},
    {"ObjectSetCustomInfo", "SessionId:L ObjectId:L Value:S InfoKey:S", Result::Bool, "SO1010", "0 1 #1 3 2", {}},
    {"ObjectSetScript", "SessionId:L ObjectId:L Script:S", Result::Bool, "SO1007", "0 1 2", {}},
    {"ObjectSetFinishesConfig", "SessionId:L ObjectId:L FinishesList:S", Result::Bool, "SO1020", "0 1 2", {}},
    {"ObjectExportImage", "SessionId:L ObjectId:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "SO1023", "0 1 2 3 4 5 6 7 8 9 10", {}},
    {"ObjectSetShape", "SessionId:L ObjectId:L ShapePointsList:S", Result::Bool, "SO1012", "0 1 2", {}},
    {"ObjectWizard", "SessionId:L ObjectId:L", Result::Bool, "SO1008", "0 1", {}},
    {"ObjectIsAgainstWall", "SessionId:L ObjectId:L WallId:L MaxDistance:L", Result::Bool, "SO1016", "0 1 2 3", {}},
    {"EditPlaceObjectPixel", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L ImageResX:L ImageResY:L PixelX:L PixelY:L Altitude:L AltitudeType:L OXYAngle:D Opened:L Percussion:B Pool:L", Result::Long, "@EditPlaceObjectPixel", "", {}},
    {"EditPlaceObject", "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L X:L Y:L Altitude:L AltitudeType:L OXYAngle:D Opened:L Percussion:B Pool:L", Result::Long, "@EditPlaceObject", "", {}},
    {"EditGetSceneX", "SessionId:L ImageResX:L ImageResY:L PixelX:L", Result::Long, "SE1018", "0 1 2 3", {}},
    {"EditGetSceneY", "SessionId:L ImageResX:L ImageResY:L PixelY:L", Result::Long, "SE1019", "0 1 2 3", {}},
    {"EditGetPixelX", "SessionId:L ImageResX:L ImageResY:L SceneX:L", Result::Long, "SE1020", "0 1 2 3", {}},
    {"EditGetPixelY", "SessionId:L ImageResX:L ImageResY:L SceneY:L", Result::Long, "SE1021", "0 1 2 3", {}},
    {"SelectionGetObjectsNb", "SessionId:L", Result::Long, "SSL000", "0", {}},
    {"SelectionGetObjectId", "SessionId:L SelectedObjectRank:L", Result::Long, "SSL001", "0 1-", {}},
    {"ObjectGetParentId", "SessionId:L ObjectId:L", Result::Long, "SO1013", "0 1", {}},
    {"ObjectGetChildrenNb", "SessionId:L ObjectId:L AllComponentLevels:B", Result::Long, "SO1014", "0 1 2", {}},
    {"ObjectGetChildId", "SessionId:L ObjectId:L ChildRank:L AllComponentLevels:B", Result::Long, "SO1015", "0 1 2- 3", {}},
    {"ObjectSelect", "SessionId:L ObjectId:L MultipleSelection:B", Result::Long, "SO1018", "0 1 2", {}},
    {"ObjectValueToIncrements", "SessionId:L ObjectId:L Value:S", Result::Long, "SO1004", "0 1 2", {}},
    {"ObjectGetHostId", "SessionId:L ObjectId:L", Result::Long, "SO1024", "0 1", {}},
    {"ObjectGetHostedNb", "SessionId:L ObjectId:L AllComponentLevels:B", Result::Long, "SO1025", "0 1 2", {}},
    {"ObjectGetHostedId", "SessionId:L ObjectId:L HostedRank:L AllComponentLevels:B", Result::Long, "SO1026", "0 1 2- 3", {}},
    {"EditGetMagneticPoint", "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L MagneticMargin:L", Result::String, "SE1022", "0 1 2 3 4 5 b0", {128}},
    {"SelectionGetList", "SessionId:L", Result::String, "SSL002", "0 b0 n0", {32768}},
    {"ObjectGetKeywordInfo", "SessionId:L ObjectId:L Keyword:S", Result::String, "SO1000", "0 1 2 b0 n0", {32768}},
    {"ObjectGetInfo", "SessionId:L ObjectId:L InfoType:L", Result::String, "SO1002", "0 1 2 b0 n0", {32768}},
    {"ObjectGetCustomInfo", "SessionId:L ObjectId:L InfoKey:S", Result::String, "SO1009", "0 1 #1 2 b0 n0", {32768}},
    {"ObjectGetScript", "SessionId:L ObjectId:L", Result::String, "SO1006", "0 1 b0 n0", {32768}},
    {"ObjectGetShape", "SessionId:L ObjectId:L", Result::String, "SO1011", "0 1 b0 n0", {32768}},
    {"ObjectIncrementsToValue", "SessionId:L ObjectId:L IncrementsNumber:L", Result::String, "SO1005", "0 1 2 b0", {64}},
    {"ObjectGetFinishesConfig", "SessionId:L ObjectId:L", Result::Pair, "SO1019", "0 1 b0 b1", {32768, 32768}},
    {"ObjectModifyFinishesConfig", "SessionId:L ObjectId:L ModifiedLine:L NewFinish:L Modify:B", Result::Pair, "SO1021", "0 1 b0 b1 2- 3 4", {32768, 32768}},
    {"ObjectGetFinishCodeAndName", "SessionId:L ObjectId:L FinishTypeRank:L FinishRank:L", Result::Pair, "SO1022", "0 1 2 3 b0 b1", {1024, 1024}},
    {"SceneBuild", "SessionId:L", Result::Bool, "SS0000", "0", {}},
    {"SceneSetKeywordInfo", "SessionId:L Value:S Keyword:S", Result::Bool, "SS0002", "0 2 1", {}},
    {"SceneSetCustomInfo", "SessionId:L Value:S InfoKey:S", Result::Bool, "SS0008", "0 #1 2 1", {}},
    {"SceneDeleteGeneric", "SessionId:L GenericRank:L", Result::Bool, "SS1001", "0 1-", {}},
    {"SceneAddGeneric", "SessionId:L CatalogFileName:S", Result::Bool, "SS1002", "0 1", {}},
    {"SceneInsertGeneric", "SessionId:L GenericRank:L CatalogFileName:S", Result::Bool, "SS1004", "0 1- 2", {}},
    {"SceneAddShape", "SessionId:L ShapePointsList:S", Result::Bool, "SS2001", "0 1", {}},
    {"SceneSetShape", "SessionId:L ShapeRank:L ShapePointsList:S", Result::Bool, "SS2003", "0 1- 2", {}},
    {"SceneDeleteShape", "SessionId:L ShapeRank:L", Result::Bool, "SS2004", "0 1-", {}},
    {"SceneDeleteAllShapes", "SessionId:L", Result::Bool, "SS2005", "0", {}},
    {"SceneSetActiveShapeRank", "SessionId:L ShapeRank:L", Result::Bool, "SS2007", "0 1-", {}},
    {"SceneSetInfo", "SessionId:L Value:S InfoType:L", Result::Bool, "SS0004", "0 2 1", {}},
    {"SceneUpdatePrices", "SessionId:L", Result::Bool, "SS0012", "0", {}},
    {"GenericSetCatalogFileName", "=SessionId:L GenericRank:L CatalogFileName:S", Result::Bool, "SG0001", "0 1- 2", {}},
    {"GenericSetFinishesConfig", "SessionId:L GenericRank:L FinishesList:S", Result::Bool, "SG0003", "0 1- 2", {}},
    {"HeadingSetInfo", "SessionId:L HeadingRank:L Value:S InfoType:L", Result::Bool, "SH0004", "0 1 3 2", {}},
    {"IsLoaded", "SessionId:L", Result::Bool, "SI0000", "0", {}},
    {"SceneGetObjectsNb", "SessionId:L", Result::Long, "SS0009", "0", {}},
    {"SceneGetObjectId", "SessionId:L Rank:L", Result::Long, "SS0011", "0 1-", {}},
    {"SceneGetGenericsNb", "SessionId:L", Result::Long, "SS1000", "0", {}},
    {"SceneGetShapesNb", "SessionId:L", Result::Long, "SS2000", "0", {}},
    {"SceneGetActiveShapeRank", "SessionId:L", Result::Rank, "SS2006", "0", {}},
    {"SceneValueToIncrements", "SessionId:L Value:S", Result::Long, "SS0005", "0 1", {}},
    {"HeadingGetObjectsNb", "SessionId:L HeadingRank:L Factorized:B", Result::Long, "SH0000", "0 1- 2", {}},
    {"HeadingGetObjectId", "SessionId:L HeadingRank:L Factorized:B Rank:L", Result::Long, "SH0001", "0 1- 2 3-", {}},
    {"HeadingGetObjectOccurrencesNb", "SessionId:L HeadingRank:L Factorized:B Rank:L", Result::Long, "SH0002", "0 1- 2 3-", {}},
    {"HeadingGetParentsNb", "SessionId:L HeadingRank:L Factorized:B", Result::Long, "SH1000", "0 1- 2", {}},
    {"HeadingGetParentId", "SessionId:L HeadingRank:L Factorized:B Rank:L", Result::Long, "SH1001", "0 1- 2 3-", {}},
    {"HeadingGetParentOccurrencesNb", "SessionId:L HeadingRank:L Factorized:B Rank:L", Result::Long, "SH1002", "0 1- 2 3-", {}},
    {"SupplierGetObjectsNb", "SessionId:L SupplierId:L HeadingRank:L Factorized:B", Result::Long, "@SupplierGetObjectsNb", "", {}},
    {"SupplierGetObjectId", "SessionId:L SupplierId:L HeadingRank:L Factorized:B Rank:L", Result::Long, "@SupplierGetObjectId", "", {}},
    {"LayersSetLoad", "SessionId:L LayersFileName:S LayersSetName:S", Result::Long, "SS0010", "0 1 2", {}},
    {"GetPointedObject", "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L PreviousObjectId:L", Result::Long, "SG1000", "0 1 2 3 4 5", {}},
    {"SceneGetKeywordInfo", "SessionId:L Keyword:S", Result::String, "SS0001", "0 1 b0 n0", {32768}},
    {"SceneGetCustomInfo", "SessionId:L InfoKey:S", Result::String, "SS0007", "0 #1 1 b0 n0", {32768}},
    {"SceneGetScript", "SessionId:L Components:L", Result::String, "SS1003", "0 1 b0 n0", {32768}},
    {"SceneGetShape", "SessionId:L ShapeRank:L", Result::String, "SS2002", "0 1- b0 n0", {32768}},
    {"SceneGetInfo", "SessionId:L InfoType:L", Result::String, "SS0003", "0 1 b0 n0", {32768}},
    {"SceneIncrementsToValue", "SessionId:L IncrementsNumber:L", Result::String, "SS0006", "0 1 b0", {64}},
    {"GenericGetCatalogFileName", "SessionId:L GenericRank:L", Result::String, "SG0000", "0 1- b0", {260}},
    {"HeadingGetInfo", "SessionId:L HeadingRank:L InfoType:L", Result::String, "SH0003", "0 1 2 b0 n0", {32768}},
    {"ObjectsAgainstWallGetList", "SessionId:L WallId:L MaxDistance:L", Result::String, "SO1017", "0 1 2 b0 n0", {32768}},
    {"GenericGetFinishesConfig", "SessionId:L GenericRank:L", Result::Pair, "SG0002", "0 1- b0 b1", {32768, 32768}},
    {"GenericModifyFinishesConfig", "SessionId:L GenericRank:L FinishesList:S ModifiedLine:L NewFinish:L Modify:B", Result::Pair, "SG0004", "0 1- b0 c2 3- 4 5", {32768, 32768}},
    {"ObjectGetKeywordsText", "SessionId:L ObjectId:L KeywordText:S ImagesDir:S XRes:L YRes:L", Result::String, "@ObjectGetKeywordsText", "", {}},
    {"SceneGetKeywordsText", "SessionId:L KeywordsText:S", Result::String, "@SceneGetKeywordsText", "", {}},
    {"SceneGetKeywordsTextFromFiles", "SessionId:L KeywordsTextFile:S", Result::String, "@SceneGetKeywordsTextFromFiles", "", {}},
    {"HeadingGetArticlesTable", "SessionId:L HeadingRank:L Factorized:B HeaderText:S RowText:S AltRowText:S FooterText:S ImagesDir:S XRes:L YRes:L", Result::String, "@HeadingGetArticlesTable", "", {}},
    {"HeadingGetGenericFinishesTable", "SessionId:L HeadingRank:L HeaderText:S RowText:S AltRowText:S FooterText:S", Result::String, "@HeadingGetGenericFinishesTable", "", {}},
    {"HeadingGetArticlesTableFromFiles", "SessionId:L HeadingRank:L Factorized:B HeaderTextFile:S RowTextFile:S AltRowTextFile:S FooterTextFile:S ImagesDir:S XRes:L YRes:L", Result::String, "@HeadingGetArticlesTableFromFiles", "", {}},
    {"HeadingGetGenericFinishesTableFromFiles", "SessionId:L HeadingRank:L HeaderTextFile:S RowTextFile:S AltRowTextFile:S FooterTextFile:S", Result::String, "@HeadingGetGenericFinishesTableFromFiles", "", {}},
    {"GenericGetExpandedFinishesConfig", "SessionId:L GenericRank:L FinishesConfig:S", Result::String, "@GenericGetExpandedFinishesConfig", "", {}},
    {"ObjectSubstituteAndFileExportView", "SessionId:L ObjectId:L ArticleRef:S AdjustedZoom:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L", Result::Bool, "@ObjectSubstituteAndFileExportView", "", {}},
};

} // namespace orvantis
