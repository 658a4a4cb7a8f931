/*
 * Holds the engine's automation contract as one table and exposes it as typed C++ methods. A typed
 * method packs its parameters in the table's order, passes them with its row of kMethods to
 * OrvantisClient::Invoke, and unpacks the answer with AsBool, AsLong or AsText. Invoke picks the
 * object by the row's kind and turns a missing object or a failed call into the row's failure
 * value, so callers see plain values and no error. Rows are addressed by number, so inserting or
 * moving one shifts what the wrappers after it call. CreateObjects has to succeed before calls can
 * reach the engine.
 */
#include "desktop/client/orvantis_client.h"

#include <QtGlobal>

namespace dovrelia {

namespace {

// The contract, object by object, methods in alphabetical order.
constexpr MethodSpec kMethods[] = {
    {ObjectKind::Appli, "CatalogGetFinishCodeAndName",
     "SessionId:L CatalogFileName:S FinishTypeRank:L FinishRank:L", ValueKind::Text, 0},
    {ObjectKind::Appli, "CatalogGetFinishTypeName",
     "SessionId:L CatalogFileName:S FinishTypeRank:L", ValueKind::Text, 0},
    {ObjectKind::Appli, "CatalogGetSectionsList",
     "SessionId:L CatalogFileName:S AllItems:B Format:S", ValueKind::Text, 0},
    {ObjectKind::Appli, "CatalogGetValidArticlesList",
     "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S BlockRank:L AllItems:B "
     "Format:S",
     ValueKind::Text, 0},
    {ObjectKind::Appli, "CatalogGetValidBlocksList",
     "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S SectionRank:L AllItems:B "
     "Format:S",
     ValueKind::Text, 0},
    {ObjectKind::Appli, "CatalogModifyFinishesConfig",
     "SessionId:L CatalogFileName:S FinishTypesList:S FinishesList:S ModifiedLine:L NewFinish:L",
     ValueKind::Text, 0},
    {ObjectKind::Appli, "CenterWindow", "WindowHandle:L", ValueKind::Bool, 0},
    {ObjectKind::Appli, "EndSession", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Appli, "SetLanguage", "SessionId:L Language:S", ValueKind::Bool, 0},
    {ObjectKind::Appli, "ShowMessages", "Show:B", ValueKind::Bool, 0},
    {ObjectKind::Appli, "StartSession", "IniFileNameWithoutPath:S", ValueKind::Long, 0},
    {ObjectKind::Appli, "StartSessionFromCallParams", "CallParamsBlock:L", ValueKind::Long, 0},
    {ObjectKind::Catalog, "DicoGetStringFromKey", "SessionId:L KeyString:S LanguageCode:S",
     ValueKind::Text, 0},
    {ObjectKind::Catalog, "FileExportFamilyFinishImage",
     "SessionId:L FinishTypeRank:L FinishRank:L TextureRank:L Width:L Depth:L ImageFileName:S "
     "XRes:L YRes:L JPEGQuality:L AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Catalog, "FileExportModelImage",
     "SessionId:L FinishTypesList:S FinishesList:S ImageFileName:S XRes:L YRes:L JPEGQuality:L "
     "AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Catalog, "FileLoad", "SessionId:L CatalogFileName:S Password:S", ValueKind::Bool,
     0},
    {ObjectKind::Catalog, "GetClusterRankFromModelFinishType",
     "SessionId:L ModelRank:L FinishType:S", ValueKind::Long, 0},
    {ObjectKind::Catalog, "GetInfo", "SessionId:L InfoType:L", ValueKind::Text, 0},
    {ObjectKind::Catalog, "TableGetClusterRankFromLineRank", "SessionId:L Table:L LineRank:L",
     ValueKind::Long, 0},
    {ObjectKind::Catalog, "TableGetFirstLineRankFromClusterRank",
     "SessionId:L Table:L ClusterRank:L", ValueKind::Long, -1},
    {ObjectKind::Catalog, "TableGetLineInfo",
     "SessionId:L Table:L ClusterRank:L LineRank:L InfoColumnRank:L", ValueKind::Text, 0},
    {ObjectKind::Catalog, "TableGetLineRankFromCode",
     "SessionId:L Table:L ClusterRank:L LineRank:L Code:S BackScan:B", ValueKind::Long, 0},
    {ObjectKind::Catalog, "TableGetLineRankFromName",
     "SessionId:L Table:L ClusterRank:L LineRank:L Name:S BackScan:B", ValueKind::Long, 0},
    {ObjectKind::Catalog, "TableGetLinesNb", "SessionId:L Table:L ClusterRank:L", ValueKind::Long,
     -1},
    {ObjectKind::Dico, "FileLoad", "SessionId:L DicoFileName:S", ValueKind::Bool, 0},
    {ObjectKind::Dico, "FileSave", "SessionId:L DicoFileName:S", ValueKind::Bool, 0},
    {ObjectKind::Dico, "GetStringFromKey", "SessionId:L KeyString:S KeyLanguageCode:S",
     ValueKind::Text, 0},
    {ObjectKind::Dico, "InsertLine", "SessionId:L Ident:S KeyString:S", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditDelete", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditGetMagneticPoint",
     "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L MagneticMargin:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "EditIsRedoPossible", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditIsUndoPossible", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditPlaceLinearObject",
     "SessionId:L CatalogFileName:S ArticleRef:S FinishesList:S Place:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditPlaceObjectPixel",
     "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L "
     "ImageResX:L ImageResY:L PixelX:L PixelY:L Altitude:L AltitudeType:L OXYAngle:D Opened:L "
     "Percussion:L Pool:L",
     ValueKind::Long, -1},
    {ObjectKind::Scene, "EditSelectAll", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditSelectFromRectangle",
     "SessionId:L ImageResX:L ImageResY:L PixelX1:L PixelY1:L PixelX2:L PixelY2:L "
     "MultipleSelection:B",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "EditUndo", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportCatalogBlockImages",
     "SessionId:L CatalogFileName:S BlocksList:S HandingType:L Opened:L ViewMode:L ImageFileName:S "
     "XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportCatalogImage",
     "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Opened:L ViewMode:L ImageFileName:S "
     "XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportCatalogOutlineImage",
     "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L Angle:D "
     "Opened:L ImageFileName:S XRes:L YRes:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportImage",
     "SessionId:L ImageFileName:S XRes:L YRes:L BackGroundColor:S Transparent:B JPEGQuality:L "
     "AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportSelectionImage",
     "SessionId:L SelectionImageFileName:S XRes:L YRes:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileExportSelectionOutlineImage",
     "SessionId:L PixelXRot:L PixelYRot:L Angle:D ImageFileName:S XRes:L YRes:L", ValueKind::Bool,
     0},
    {ObjectKind::Scene, "FileLoad", "SessionId:L SceneFileName:S", ValueKind::Bool, 0},
    {ObjectKind::Scene, "FileSave", "SessionId:L SceneFileName:S", ValueKind::Bool, 0},
    {ObjectKind::Scene, "GenericGetCatalogFileName", "SessionId:L GenericRank:L", ValueKind::Text,
     0},
    {ObjectKind::Scene, "GenericGetFinishesConfig", "SessionId:L GenericRank:L", ValueKind::Text,
     0},
    {ObjectKind::Scene, "GenericModifyFinishesConfig",
     "SessionId:L GenericRank:L FinishesList:S ModifiedLine:L NewFinish:L Modify:L",
     ValueKind::Text, 0},
    {ObjectKind::Scene, "GetPointedObject",
     "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L PreviousObjectId:L", ValueKind::Long,
     -1},
    {ObjectKind::Scene, "HeadingGetParentId", "SessionId:L HeadingRank:L Factorized:L Rank:L",
     ValueKind::Long, -1},
    {ObjectKind::Scene, "HeadingGetParentOccurrencesNb",
     "SessionId:L HeadingRank:L Factorized:L Rank:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "HeadingGetParentsNb", "SessionId:L HeadingRank:L Factorized:L",
     ValueKind::Long, 0},
    {ObjectKind::Scene, "LayersSetLoad", "SessionId:L LayersFileName:S LayersSetName:S",
     ValueKind::Long, -1},
    {ObjectKind::Scene, "ObjectExportImage",
     "SessionId:L ObjectId:L Opened:L ViewMode:L ImageFileName:S XRes:L YRes:L BackGroundColor:S "
     "Transparent:B JPEGQuality:L AntiAliasing:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "ObjectGetChildId",
     "SessionId:L ObjectId:L ChildRank:L AllComponentLevels:L", ValueKind::Long, -1},
    {ObjectKind::Scene, "ObjectGetChildrenNb", "SessionId:L ObjectId:L AllComponentLevels:L",
     ValueKind::Long, 0},
    {ObjectKind::Scene, "ObjectGetFinishCodeAndName",
     "SessionId:L ObjectId:L FinishTypeRank:L FinishRank:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "ObjectGetFinishesConfig", "SessionId:L ObjectId:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "ObjectGetInfo", "SessionId:L ObjectId:L InfoType:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "ObjectGetKeywordInfo", "SessionId:L ObjectId:L Keyword:S", ValueKind::Text,
     0},
    {ObjectKind::Scene, "ObjectGetScript", "SessionId:L ObjectId:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "ObjectModifyFinishesConfig",
     "SessionId:L ObjectId:L ModifiedLine:L NewFinish:L Modify:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "ObjectSelect", "SessionId:L ObjectId:L MultipleSelection:L",
     ValueKind::Long, 0},
    {ObjectKind::Scene, "ObjectSetInfo", "SessionId:L ObjectId:L Value:S InfoType:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "ObjectWizard", "SessionId:L ObjectId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ObjectsAgainstWallGetList", "SessionId:L WallId:L MaxDistance:L",
     ValueKind::Text, 0},
    {ObjectKind::Scene, "SceneGetKeywordInfo", "SessionId:L Keyword:S", ValueKind::Text, 0},
    {ObjectKind::Scene, "SceneGetObjectId", "SessionId:L Rank:L", ValueKind::Long, -1},
    {ObjectKind::Scene, "SceneGetObjectsNb", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "SceneIncrementsToValue", "SessionId:L IncrementsNumber:L", ValueKind::Text,
     0},
    {ObjectKind::Scene, "SceneInsertGeneric", "SessionId:L GenericRank:L CatalogFileName:S",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "SceneSetInfo", "SessionId:L Value:S InfoType:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SceneSetKeywordInfo", "SessionId:L Value:S Keyword:S", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SceneValueToIncrements", "SessionId:L Value:S", ValueKind::Long, 0},
    {ObjectKind::Scene, "SelectionClose", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionGetList", "SessionId:L", ValueKind::Text, 0},
    {ObjectKind::Scene, "SelectionGetObjectId", "SessionId:L SelectedObjectRank:L", ValueKind::Long,
     -1},
    {ObjectKind::Scene, "SelectionGetObjectsNb", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "SelectionHide", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionOpen", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionPixelMove",
     "SessionId:L ImageResX:L ImageResY:L PixelXOrig:L PixelYOrig:L OXYAngleOrig:D PixelXExt:L "
     "PixelYExt:L OXYAngleExt:D Distance:D Duplicate:L Percussion:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionRotate", "SessionId:L OXYAngle:D OYZAngle:D OZXAngle:D",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionSetList", "SessionId:L SelectionList:S", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionShow", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ViewGetObserverHAngle", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "ViewGetObserverVAngle", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "ViewGetObserverX", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "ViewGetObserverY", "SessionId:L", ValueKind::Long, 0},
    {ObjectKind::Scene, "ViewSetMode", "SessionId:L ViewMode:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ViewSetObserverHAngle", "SessionId:L Angle:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ViewSetObserverVAngle", "SessionId:L Angle:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ZoomFromPoint",
     "SessionId:L ImageResX:L ImageResY:L PixelX:L PixelY:L ZoomPercentage:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ZoomInitial", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "ZoomMove",
     "SessionId:L ImageResX:L ImageResY:L StartPixelX:L StartPixelY:L EndPixelX:L EndPixelY:L",
     ValueKind::Bool, 0},
    {ObjectKind::Scene, "ZoomAdjusted", "SessionId:L", ValueKind::Bool, 0},
    {ObjectKind::Scene, "SelectionMove",
     "SessionId:L SceneXOrig:L SceneYOrig:L SceneZOrig:L OXYAngleOrig:D OYZAngleOrig:D "
     "OZXAngleOrig:D SceneXExt:L SceneYExt:L SceneZExt:L OXYAngleExt:D OYZAngleExt:D "
     "OZXAngleExt:D Distance:D Duplicate:L Percussion:L",
     ValueKind::Bool, 0},
};

// The three unpackers return a neutral value when the variant holds another type. They do not
// convert: a Long 1 read through AsBool is false, so a wrapper's unpacker must match its row's
// result kind.
bool AsBool(const Value& v) {
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}
// A Long failure of -1 passes through unchanged; the 0 is only for a variant of another type.
int32_t AsLong(const Value& v) {
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
}
// An empty string can be the engine's own answer or the result of a failed call, and only the
// warning line tells which.
QString AsText(const Value& v) {
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}

} // namespace

// These names serve twice: as the second half of the ProgID and in warning lines. Changing one
// changes which class is looked up in the registry.
const char* ObjectName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Appli:
        return "Appli";
    case ObjectKind::Scene:
        return "Scene";
    case ObjectKind::Catalog:
        return "Catalog";
    case ObjectKind::Dico:
        return "Dico";
    }
    // Reached only with a value that is none of the cases above.
    return "";
}

// Scene becomes "Orvantis.Scene", the string CreateObject takes.
QString ProgId(ObjectKind kind) {
    return QStringLiteral("Orvantis.") + QString::fromLatin1(ObjectName(kind));
}

// A view over the static table, valid for the whole run; its order is the index order the wrappers
// use.
std::span<const MethodSpec> ContractMethods() {
    return kMethods;
}

// Both object and name are compared, since FileLoad exists for Catalog, Dico and Scene. The match
// is exact in case, the scan is linear, and null means the contract has no such method. The
// pointer refers to the static table, so nobody frees it.
const MethodSpec* FindContractMethod(ObjectKind object, const QString& name) {
    for (const MethodSpec& m : kMethods)
        if (m.object == object && name == QLatin1String(m.name)) return &m;
    return nullptr;
}

// Counts the colons, one per "name:type" pair, so "SessionId:L Table:L LineRank:L" gives 3 and an
// empty string 0. The count holds only while the text uses a colon for nothing else.
int ParamCount(const MethodSpec& method) {
    int n = 0;
    for (const char* p = method.params; *p; ++p)
        if (*p == ':') ++n;
    return n;
}

// The form of each literal picks the variant's alternative: int32_t(0) makes a Long and 0.0 a
// Double, so the unpackers find the type they expect.
Value ZeroValue(ValueKind kind) {
    switch (kind) {
    case ValueKind::Long:
        return int32_t(0);
    case ValueKind::Double:
        return 0.0;
    case ValueKind::Bool:
        return false;
    case ValueKind::Text:
        return QString();
    }
    return false;
}

// Only Long results use the row's failure column: TableGetLinesNb fails as -1 and
// SceneGetObjectsNb as 0. For the other kinds the column is ignored, and a failure is an empty
// string, false or 0.0.
Value FailureValue(const MethodSpec& method) {
    return method.result == ValueKind::Long ? Value(method.failure) : ZeroValue(method.result);
}

// The four typed objects receive this while the client is still being built, so their constructors
// may keep the pointer but not call through it. No automation object is made here; that is left to
// CreateObjects.
OrvantisClient::OrvantisClient()
    : appli_(std::make_unique<AppliObject>(this)), scene_(std::make_unique<SceneObject>(this)),
      catalog_(std::make_unique<CatalogObject>(this)), dico_(std::make_unique<DicoObject>(this)) {}

// By now a derived client that shuts down its runtime must have emptied the slots, as
// AutomationClient does with ReleaseObjects.
OrvantisClient::~OrvantisClient() = default;

// All or nothing: the first failure releases whatever was already made, so no partial set stays
// behind. It relies on the derived class's CreateObject and therefore has to be called after
// construction, not from this class's constructor.
bool OrvantisClient::CreateObjects(QString* error) {
    for (ObjectKind kind :
         {ObjectKind::Appli, ObjectKind::Scene, ObjectKind::Catalog, ObjectKind::Dico}) {
        QString why;
        // The kind's numeric value is the slot, the same mapping Invoke uses, and ReleaseObjects
        // walks slots 3 to 0, so ObjectKind must keep to that range.
        objects_[int(kind)] = CreateObject(ProgId(kind), &why);
        if (!objects_[int(kind)]) {
            if (error)
                *error = QStringLiteral("Cannot create the automation object %1: %2")
                             .arg(ProgId(kind), why);
            ReleaseObjects();
            return false;
        }
    }
    return true;
}

// True only with every slot filled; after a failed CreateObjects or a ReleaseObjects it is false.
bool OrvantisClient::HasObjects() const {
    for (const auto& o : objects_)
        if (!o) return false;
    return true;
}

// Emptying a slot that is already null does nothing, so this can run after a partial creation and
// again at destruction.
void OrvantisClient::ReleaseObjects() {
    // Released in the reverse order of their making: the dictionary and catalogue objects
    // before the application object that opened the session.
    for (int i = 3; i >= 0; --i)
        objects_[i].reset();
}

// args must follow method.params in number, order and type. Nothing compares them here, so a
// mismatch is left for the called object to report. An object not yet created and a failed call
// both give the row's failure value, and the warning line is what separates the two.
Value OrvantisClient::Invoke(const MethodSpec& method, std::vector<Value>& args) {
    LateBound* object = objects_[int(method.object)].get();
    if (!object) {
        qWarning("Orvantis.%s.%s: the object is not created", ObjectName(method.object),
                 method.name);
        return FailureValue(method);
    }
    // The row's result kind tells the object which type to convert the answer to, so the value
    // that comes back fits the unpacker the wrapper uses.
    std::optional<Value> result =
        object->Call(QString::fromLatin1(method.name), args, method.result);
    // The object has said why in its own warning line.
    return result ? *result : FailureValue(method);
}

// The pattern of the wrappers below: copy the parameters into a local vector, because Invoke takes
// it by non-const reference, then name the row by its index. Row 0 is this method's; the index and
// the name in the table have to be kept in step by hand.
QString AppliObject::CatalogGetFinishCodeAndName(int32_t SessionId, const QString& CatalogFileName,
                                                 int32_t FinishTypeRank, int32_t FinishRank) {
    // dovrelia::Value is written out in full because some methods have a parameter called Value
    // that would hide the type.
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(FinishTypeRank), dovrelia::Value(FinishRank)};
    return AsText(client_->Invoke(kMethods[0], args));
}

// Three arguments, one fewer than CatalogGetFinishCodeAndName: this row has no FinishRank. Empty
// text when the call fails.
QString AppliObject::CatalogGetFinishTypeName(int32_t SessionId, const QString& CatalogFileName,
                                              int32_t FinishTypeRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(FinishTypeRank)};
    return AsText(client_->Invoke(kMethods[1], args));
}

// AllItems is a Bool in the contract and travels as VARIANT_BOOL, so the bool must not be widened
// to an integer here.
QString AppliObject::CatalogGetSectionsList(int32_t SessionId, const QString& CatalogFileName,
                                            bool AllItems, const QString& Format) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(AllItems), dovrelia::Value(Format)};
    return AsText(client_->Invoke(kMethods[2], args));
}

// Seven arguments. The two lists go side by side as text, so swapping them would still match the
// types and raise no error at this level.
QString AppliObject::CatalogGetValidArticlesList(int32_t SessionId, const QString& CatalogFileName,
                                                 const QString& FinishTypesList,
                                                 const QString& FinishesList, int32_t BlockRank,
                                                 bool AllItems, const QString& Format) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),       dovrelia::Value(CatalogFileName),
        dovrelia::Value(FinishTypesList), dovrelia::Value(FinishesList),
        dovrelia::Value(BlockRank),       dovrelia::Value(AllItems),
        dovrelia::Value(Format)};
    return AsText(client_->Invoke(kMethods[3], args));
}

// Takes the same shape as CatalogGetValidArticlesList, with SectionRank in fifth place where that
// one has BlockRank. Only the index, 4 against 3, decides which of the two is called.
QString AppliObject::CatalogGetValidBlocksList(int32_t SessionId, const QString& CatalogFileName,
                                               const QString& FinishTypesList,
                                               const QString& FinishesList, int32_t SectionRank,
                                               bool AllItems, const QString& Format) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),       dovrelia::Value(CatalogFileName),
        dovrelia::Value(FinishTypesList), dovrelia::Value(FinishesList),
        dovrelia::Value(SectionRank),     dovrelia::Value(AllItems),
        dovrelia::Value(Format)};
    return AsText(client_->Invoke(kMethods[4], args));
}

// Answers text, not a success flag: an empty string is what a failed call gives. ModifiedLine and
// NewFinish are both Longs, so only their order tells them apart.
QString AppliObject::CatalogModifyFinishesConfig(int32_t SessionId, const QString& CatalogFileName,
                                                 const QString& FinishTypesList,
                                                 const QString& FinishesList, int32_t ModifiedLine,
                                                 int32_t NewFinish) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),       dovrelia::Value(CatalogFileName),
        dovrelia::Value(FinishTypesList), dovrelia::Value(FinishesList),
        dovrelia::Value(ModifiedLine),    dovrelia::Value(NewFinish)};
    return AsText(client_->Invoke(kMethods[5], args));
}

// The handle goes as a 32-bit Long, so a wider native handle has to be narrowed by the caller. No
// session is passed.
bool AppliObject::CenterWindow(int32_t WindowHandle) {
    std::vector<dovrelia::Value> args{dovrelia::Value(WindowHandle)};
    return AsBool(client_->Invoke(kMethods[6], args));
}

// False covers a refusal by the engine, a failed call and an object already released, so
// EndSession has to run before ReleaseObjects to have any effect.
bool AppliObject::EndSession(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[7], args));
}

bool AppliObject::SetLanguage(int32_t SessionId, const QString& Language) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Language)};
    return AsBool(client_->Invoke(kMethods[8], args));
}

bool AppliObject::ShowMessages(bool Show) {
    std::vector<dovrelia::Value> args{dovrelia::Value(Show)};
    return AsBool(client_->Invoke(kMethods[9], args));
}

// A failed call gives 0, not -1, because the row's failure value is 0; a test for a negative
// number would miss it.
int32_t AppliObject::StartSession(const QString& IniFileNameWithoutPath) {
    std::vector<dovrelia::Value> args{dovrelia::Value(IniFileNameWithoutPath)};
    return AsLong(client_->Invoke(kMethods[10], args));
}

// Same failure value as StartSession, so one test serves both. CallParamsBlock is a plain 32-bit
// number to this code, which does not look behind it.
int32_t AppliObject::StartSessionFromCallParams(int32_t CallParamsBlock) {
    std::vector<dovrelia::Value> args{dovrelia::Value(CallParamsBlock)};
    return AsLong(client_->Invoke(kMethods[11], args));
}

QString CatalogObject::DicoGetStringFromKey(int32_t SessionId, const QString& KeyString,
                                            const QString& LanguageCode) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(KeyString),
                                      dovrelia::Value(LanguageCode)};
    return AsText(client_->Invoke(kMethods[12], args));
}

// Ten of the eleven arguments are Longs, with ImageFileName the only text, at place seven. A
// swapped pair of numbers would pass unnoticed by the type conversion.
bool CatalogObject::FileExportFamilyFinishImage(int32_t SessionId, int32_t FinishTypeRank,
                                                int32_t FinishRank, int32_t TextureRank,
                                                int32_t Width, int32_t Depth,
                                                const QString& ImageFileName, int32_t XRes,
                                                int32_t YRes, int32_t JPEGQuality,
                                                int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),     dovrelia::Value(FinishTypeRank),
        dovrelia::Value(FinishRank),    dovrelia::Value(TextureRank),
        dovrelia::Value(Width),         dovrelia::Value(Depth),
        dovrelia::Value(ImageFileName), dovrelia::Value(XRes),
        dovrelia::Value(YRes),          dovrelia::Value(JPEGQuality),
        dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[13], args));
}

// Takes no catalogue file name, unlike FileExportCatalogImage of the Scene object; the only file
// name here is ImageFileName, the fourth argument.
bool CatalogObject::FileExportModelImage(int32_t SessionId, const QString& FinishTypesList,
                                         const QString& FinishesList, const QString& ImageFileName,
                                         int32_t XRes, int32_t YRes, int32_t JPEGQuality,
                                         int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),    dovrelia::Value(FinishTypesList),
        dovrelia::Value(FinishesList), dovrelia::Value(ImageFileName),
        dovrelia::Value(XRes),         dovrelia::Value(YRes),
        dovrelia::Value(JPEGQuality),  dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[14], args));
}

// Password is sent exactly as received, so any decoding of a stored form belongs to the caller.
// False gives no reason for a refusal.
bool CatalogObject::FileLoad(int32_t SessionId, const QString& CatalogFileName,
                             const QString& Password) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(Password)};
    return AsBool(client_->Invoke(kMethods[15], args));
}

// Mixes a numeric ModelRank with a textual FinishType. The failure value is 0, so a failed call
// looks the same as an answer of 0.
int32_t CatalogObject::GetClusterRankFromModelFinishType(int32_t SessionId, int32_t ModelRank,
                                                         const QString& FinishType) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ModelRank),
                                      dovrelia::Value(FinishType)};
    return AsLong(client_->Invoke(kMethods[16], args));
}

// InfoType is passed as a bare number with no check of its range; the answer is text whatever the
// information asked for.
QString CatalogObject::GetInfo(int32_t SessionId, int32_t InfoType) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(InfoType)};
    return AsText(client_->Invoke(kMethods[17], args));
}

// Fails as 0, whereas its counterpart TableGetFirstLineRankFromClusterRank fails as -1: the two
// need different tests.
int32_t CatalogObject::TableGetClusterRankFromLineRank(int32_t SessionId, int32_t Table,
                                                       int32_t LineRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Table),
                                      dovrelia::Value(LineRank)};
    return AsLong(client_->Invoke(kMethods[18], args));
}

// The failure value is -1, so an answer of 0 comes from the engine and callers test for a negative
// number.
int32_t CatalogObject::TableGetFirstLineRankFromClusterRank(int32_t SessionId, int32_t Table,
                                                            int32_t ClusterRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Table),
                                      dovrelia::Value(ClusterRank)};
    return AsLong(client_->Invoke(kMethods[19], args));
}

// Five Longs in a row: nothing but position separates ClusterRank, LineRank and InfoColumnRank.
// Numbers the engine returns arrive as text, because the row asks for Text.
QString CatalogObject::TableGetLineInfo(int32_t SessionId, int32_t Table, int32_t ClusterRank,
                                        int32_t LineRank, int32_t InfoColumnRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Table),
                                      dovrelia::Value(ClusterRank), dovrelia::Value(LineRank),
                                      dovrelia::Value(InfoColumnRank)};
    return AsText(client_->Invoke(kMethods[20], args));
}

// Row 21 asks for the same argument types as row 22, so an index off by one would look up names
// instead of codes without any type error. A failed call gives 0.
int32_t CatalogObject::TableGetLineRankFromCode(int32_t SessionId, int32_t Table,
                                                int32_t ClusterRank, int32_t LineRank,
                                                const QString& Code, bool BackScan) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),   dovrelia::Value(Table),
                                      dovrelia::Value(ClusterRank), dovrelia::Value(LineRank),
                                      dovrelia::Value(Code),        dovrelia::Value(BackScan)};
    return AsLong(client_->Invoke(kMethods[21], args));
}

// The counterpart of TableGetLineRankFromCode with Name in fifth place. BackScan is a Bool and
// LineRank is passed on without adjustment.
int32_t CatalogObject::TableGetLineRankFromName(int32_t SessionId, int32_t Table,
                                                int32_t ClusterRank, int32_t LineRank,
                                                const QString& Name, bool BackScan) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),   dovrelia::Value(Table),
                                      dovrelia::Value(ClusterRank), dovrelia::Value(LineRank),
                                      dovrelia::Value(Name),        dovrelia::Value(BackScan)};
    return AsLong(client_->Invoke(kMethods[22], args));
}

// Fails as -1, so an answer of 0 lines can be told from a failed call; a loop counting up from 0
// with a signed index runs zero times in both cases.
int32_t CatalogObject::TableGetLinesNb(int32_t SessionId, int32_t Table, int32_t ClusterRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Table),
                                      dovrelia::Value(ClusterRank)};
    return AsLong(client_->Invoke(kMethods[23], args));
}

// First of the Dico rows. FileLoad also exists for Catalog and Scene, and the row's object kind is
// what sends the call to the right one.
bool DicoObject::FileLoad(int32_t SessionId, const QString& DicoFileName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(DicoFileName)};
    return AsBool(client_->Invoke(kMethods[24], args));
}

bool DicoObject::FileSave(int32_t SessionId, const QString& DicoFileName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(DicoFileName)};
    return AsBool(client_->Invoke(kMethods[25], args));
}

// The language argument is called KeyLanguageCode here and LanguageCode in the Catalog object's
// DicoGetStringFromKey; parameter names are not sent, only positions, so the difference has no
// effect.
QString DicoObject::GetStringFromKey(int32_t SessionId, const QString& KeyString,
                                     const QString& KeyLanguageCode) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(KeyString),
                                      dovrelia::Value(KeyLanguageCode)};
    return AsText(client_->Invoke(kMethods[26], args));
}

bool DicoObject::InsertLine(int32_t SessionId, const QString& Ident, const QString& KeyString) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Ident),
                                      dovrelia::Value(KeyString)};
    return AsBool(client_->Invoke(kMethods[27], args));
}

// First Scene row, 28. The session is the only argument, so what is deleted depends on state held
// by the engine.
bool SceneObject::EditDelete(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[28], args));
}

// Returns text, so a caller has to parse it; an empty string means there is nothing to parse,
// including after a failed call. MagneticMargin comes last, after the pixel.
QString SceneObject::EditGetMagneticPoint(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                          int32_t PixelX, int32_t PixelY, int32_t MagneticMargin) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ImageResX),
                                      dovrelia::Value(ImageResY), dovrelia::Value(PixelX),
                                      dovrelia::Value(PixelY),    dovrelia::Value(MagneticMargin)};
    return AsText(client_->Invoke(kMethods[29], args));
}

// False also stands for a failed call, so a command enabled by this result stays disabled when the
// engine cannot be reached.
bool SceneObject::EditIsRedoPossible(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[30], args));
}

bool SceneObject::EditIsUndoPossible(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[31], args));
}

// Answers a Bool, whereas EditPlaceObjectPixel answers a Long; success here gives the caller no
// number to work with.
bool SceneObject::EditPlaceLinearObject(int32_t SessionId, const QString& CatalogFileName,
                                        const QString& ArticleRef, const QString& FinishesList,
                                        int32_t Place) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(ArticleRef), dovrelia::Value(FinishesList),
                                      dovrelia::Value(Place)};
    return AsBool(client_->Invoke(kMethods[32], args));
}

// Seventeen arguments, the longest row of the table. OXYAngle at place 14 is the only Double; the
// lengths and pixels around it are Longs, so fractions have to be dropped before the call. Fails
// as -1.
int32_t SceneObject::EditPlaceObjectPixel(int32_t SessionId, const QString& CatalogFileName,
                                          const QString& ArticleRef, int32_t HandingType,
                                          int32_t Width, int32_t Depth, int32_t Height,
                                          int32_t ImageResX, int32_t ImageResY, int32_t PixelX,
                                          int32_t PixelY, int32_t Altitude, int32_t AltitudeType,
                                          double OXYAngle, int32_t Opened, int32_t Percussion,
                                          int32_t Pool) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),    dovrelia::Value(CatalogFileName),
        dovrelia::Value(ArticleRef),   dovrelia::Value(HandingType),
        dovrelia::Value(Width),        dovrelia::Value(Depth),
        dovrelia::Value(Height),       dovrelia::Value(ImageResX),
        dovrelia::Value(ImageResY),    dovrelia::Value(PixelX),
        dovrelia::Value(PixelY),       dovrelia::Value(Altitude),
        dovrelia::Value(AltitudeType), dovrelia::Value(OXYAngle),
        dovrelia::Value(Opened),       dovrelia::Value(Percussion),
        dovrelia::Value(Pool)};
    return AsLong(client_->Invoke(kMethods[33], args));
}

// Returns the engine's success flag and not a count; SelectionGetObjectsNb is the separate call
// for that.
bool SceneObject::EditSelectAll(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[34], args));
}

// MultipleSelection is a Bool here, while ObjectSelect declares it as a Long. The two points go in
// pairs, X1 Y1 then X2 Y2, with no sorting on this side.
bool SceneObject::EditSelectFromRectangle(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                          int32_t PixelX1, int32_t PixelY1, int32_t PixelX2,
                                          int32_t PixelY2, bool MultipleSelection) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId), dovrelia::Value(ImageResX),        dovrelia::Value(ImageResY),
        dovrelia::Value(PixelX1),   dovrelia::Value(PixelY1),          dovrelia::Value(PixelX2),
        dovrelia::Value(PixelY2),   dovrelia::Value(MultipleSelection)};
    return AsBool(client_->Invoke(kMethods[35], args));
}

// False covers both a failed call and a refusal by the engine; EditIsUndoPossible can be asked
// beforehand.
bool SceneObject::EditUndo(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[36], args));
}

// Thirteen arguments in the same types and order as FileExportCatalogImage, with BlocksList in
// third place for ArticleRef. Opened is a Long although Transparent is a Bool, and each keeps its
// contract type.
bool SceneObject::FileExportCatalogBlockImages(int32_t SessionId, const QString& CatalogFileName,
                                               const QString& BlocksList, int32_t HandingType,
                                               int32_t Opened, int32_t ViewMode,
                                               const QString& ImageFileName, int32_t XRes,
                                               int32_t YRes, const QString& BackGroundColor,
                                               bool Transparent, int32_t JPEGQuality,
                                               int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),     dovrelia::Value(CatalogFileName),
        dovrelia::Value(BlocksList),    dovrelia::Value(HandingType),
        dovrelia::Value(Opened),        dovrelia::Value(ViewMode),
        dovrelia::Value(ImageFileName), dovrelia::Value(XRes),
        dovrelia::Value(YRes),          dovrelia::Value(BackGroundColor),
        dovrelia::Value(Transparent),   dovrelia::Value(JPEGQuality),
        dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[37], args));
}

// BackGroundColor is passed as text, not as a packed number, and its format is not checked here.
// It comes before Transparent, which is a separate argument.
bool SceneObject::FileExportCatalogImage(int32_t SessionId, const QString& CatalogFileName,
                                         const QString& ArticleRef, int32_t HandingType,
                                         int32_t Opened, int32_t ViewMode,
                                         const QString& ImageFileName, int32_t XRes, int32_t YRes,
                                         const QString& BackGroundColor, bool Transparent,
                                         int32_t JPEGQuality, int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),     dovrelia::Value(CatalogFileName),
        dovrelia::Value(ArticleRef),    dovrelia::Value(HandingType),
        dovrelia::Value(Opened),        dovrelia::Value(ViewMode),
        dovrelia::Value(ImageFileName), dovrelia::Value(XRes),
        dovrelia::Value(YRes),          dovrelia::Value(BackGroundColor),
        dovrelia::Value(Transparent),   dovrelia::Value(JPEGQuality),
        dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[38], args));
}

// Adds three sizes and a Double Angle to the catalogue image call, and drops ViewMode, colour,
// transparency and the quality settings. Angle sits between Height and Opened.
bool SceneObject::FileExportCatalogOutlineImage(int32_t SessionId, const QString& CatalogFileName,
                                                const QString& ArticleRef, int32_t HandingType,
                                                int32_t Width, int32_t Depth, int32_t Height,
                                                double Angle, int32_t Opened,
                                                const QString& ImageFileName, int32_t XRes,
                                                int32_t YRes) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),  dovrelia::Value(CatalogFileName),
                                      dovrelia::Value(ArticleRef), dovrelia::Value(HandingType),
                                      dovrelia::Value(Width),      dovrelia::Value(Depth),
                                      dovrelia::Value(Height),     dovrelia::Value(Angle),
                                      dovrelia::Value(Opened),     dovrelia::Value(ImageFileName),
                                      dovrelia::Value(XRes),       dovrelia::Value(YRes)};
    return AsBool(client_->Invoke(kMethods[39], args));
}

bool SceneObject::FileExportImage(int32_t SessionId, const QString& ImageFileName, int32_t XRes,
                                  int32_t YRes, const QString& BackGroundColor, bool Transparent,
                                  int32_t JPEGQuality, int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),
                                      dovrelia::Value(ImageFileName),
                                      dovrelia::Value(XRes),
                                      dovrelia::Value(YRes),
                                      dovrelia::Value(BackGroundColor),
                                      dovrelia::Value(Transparent),
                                      dovrelia::Value(JPEGQuality),
                                      dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[40], args));
}

bool SceneObject::FileExportSelectionImage(int32_t SessionId, const QString& SelectionImageFileName,
                                           int32_t XRes, int32_t YRes) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),
                                      dovrelia::Value(SelectionImageFileName),
                                      dovrelia::Value(XRes), dovrelia::Value(YRes)};
    return AsBool(client_->Invoke(kMethods[41], args));
}

// Angle is a Double between the whole-number pixels and the file name, so it must stay a double to
// be sent as VT_R8.
bool SceneObject::FileExportSelectionOutlineImage(int32_t SessionId, int32_t PixelXRot,
                                                  int32_t PixelYRot, double Angle,
                                                  const QString& ImageFileName, int32_t XRes,
                                                  int32_t YRes) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),     dovrelia::Value(PixelXRot),
                                      dovrelia::Value(PixelYRot),     dovrelia::Value(Angle),
                                      dovrelia::Value(ImageFileName), dovrelia::Value(XRes),
                                      dovrelia::Value(YRes)};
    return AsBool(client_->Invoke(kMethods[42], args));
}

// Row 43 carries kind Scene, so this reaches the Scene object although the method name equals that
// of rows 15 and 24. No password is involved, unlike the catalogue version.
bool SceneObject::FileLoad(int32_t SessionId, const QString& SceneFileName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(SceneFileName)};
    return AsBool(client_->Invoke(kMethods[43], args));
}

// A false answer is the only sign the caller gets that the scene was not written, so callers that
// go on to discard data must look at it.
bool SceneObject::FileSave(int32_t SessionId, const QString& SceneFileName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(SceneFileName)};
    return AsBool(client_->Invoke(kMethods[44], args));
}

QString SceneObject::GenericGetCatalogFileName(int32_t SessionId, int32_t GenericRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(GenericRank)};
    return AsText(client_->Invoke(kMethods[45], args));
}

QString SceneObject::GenericGetFinishesConfig(int32_t SessionId, int32_t GenericRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(GenericRank)};
    return AsText(client_->Invoke(kMethods[46], args));
}

// Modify is a Long and not a Bool, in this row and in ObjectModifyFinishesConfig. Unlike that
// method it also takes a FinishesList, in third place.
QString SceneObject::GenericModifyFinishesConfig(int32_t SessionId, int32_t GenericRank,
                                                 const QString& FinishesList, int32_t ModifiedLine,
                                                 int32_t NewFinish, int32_t Modify) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),    dovrelia::Value(GenericRank),
                                      dovrelia::Value(FinishesList), dovrelia::Value(ModifiedLine),
                                      dovrelia::Value(NewFinish),    dovrelia::Value(Modify)};
    return AsText(client_->Invoke(kMethods[47], args));
}

// Fails as -1, so 0 is left as an answer the engine may give. PreviousObjectId is the caller's to
// keep between calls; nothing is remembered here.
int32_t SceneObject::GetPointedObject(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                      int32_t PixelX, int32_t PixelY, int32_t PreviousObjectId) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId), dovrelia::Value(ImageResX), dovrelia::Value(ImageResY),
        dovrelia::Value(PixelX),    dovrelia::Value(PixelY),    dovrelia::Value(PreviousObjectId)};
    return AsLong(client_->Invoke(kMethods[48], args));
}

// Rank follows Factorized, not HeadingRank, and all four arguments are Longs: swapping the ranks
// would compile and run. Fails as -1.
int32_t SceneObject::HeadingGetParentId(int32_t SessionId, int32_t HeadingRank, int32_t Factorized,
                                        int32_t Rank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(HeadingRank),
                                      dovrelia::Value(Factorized), dovrelia::Value(Rank)};
    return AsLong(client_->Invoke(kMethods[49], args));
}

// Takes exactly the arguments of HeadingGetParentId but fails as 0, so the same test does not
// serve for both.
int32_t SceneObject::HeadingGetParentOccurrencesNb(int32_t SessionId, int32_t HeadingRank,
                                                   int32_t Factorized, int32_t Rank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(HeadingRank),
                                      dovrelia::Value(Factorized), dovrelia::Value(Rank)};
    return AsLong(client_->Invoke(kMethods[50], args));
}

// Has no Rank, since it counts rather than picks. A failed call gives 0, which lets a loop over
// the parents simply not run.
int32_t SceneObject::HeadingGetParentsNb(int32_t SessionId, int32_t HeadingRank,
                                         int32_t Factorized) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(HeadingRank),
                                      dovrelia::Value(Factorized)};
    return AsLong(client_->Invoke(kMethods[51], args));
}

// A Long with failure value -1, not a Bool as for the FileLoad methods: testing it for truth would
// take -1 for success.
int32_t SceneObject::LayersSetLoad(int32_t SessionId, const QString& LayersFileName,
                                   const QString& LayersSetName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(LayersFileName),
                                      dovrelia::Value(LayersSetName)};
    return AsLong(client_->Invoke(kMethods[52], args));
}

// Keeps the image settings of FileExportCatalogImage but names an ObjectId instead of a catalogue
// and article, and leaves out HandingType. Eleven arguments in all.
bool SceneObject::ObjectExportImage(int32_t SessionId, int32_t ObjectId, int32_t Opened,
                                    int32_t ViewMode, const QString& ImageFileName, int32_t XRes,
                                    int32_t YRes, const QString& BackGroundColor, bool Transparent,
                                    int32_t JPEGQuality, int32_t AntiAliasing) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),     dovrelia::Value(ObjectId),
        dovrelia::Value(Opened),        dovrelia::Value(ViewMode),
        dovrelia::Value(ImageFileName), dovrelia::Value(XRes),
        dovrelia::Value(YRes),          dovrelia::Value(BackGroundColor),
        dovrelia::Value(Transparent),   dovrelia::Value(JPEGQuality),
        dovrelia::Value(AntiAliasing)};
    return AsBool(client_->Invoke(kMethods[53], args));
}

// AllComponentLevels is a Long that ObjectGetChildrenNb takes as well, so a loop that uses both
// methods passes the same value to each. Fails as -1.
int32_t SceneObject::ObjectGetChildId(int32_t SessionId, int32_t ObjectId, int32_t ChildRank,
                                      int32_t AllComponentLevels) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(ChildRank),
                                      dovrelia::Value(AllComponentLevels)};
    return AsLong(client_->Invoke(kMethods[54], args));
}

// Fails as 0 where ObjectGetChildId fails as -1, so after a failed count no child is asked for.
int32_t SceneObject::ObjectGetChildrenNb(int32_t SessionId, int32_t ObjectId,
                                         int32_t AllComponentLevels) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(AllComponentLevels)};
    return AsLong(client_->Invoke(kMethods[55], args));
}

// The object version of AppliObject's CatalogGetFinishCodeAndName: ObjectId stands where the
// catalogue file name was, and the two ranks keep their order.
QString SceneObject::ObjectGetFinishCodeAndName(int32_t SessionId, int32_t ObjectId,
                                                int32_t FinishTypeRank, int32_t FinishRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(FinishTypeRank), dovrelia::Value(FinishRank)};
    return AsText(client_->Invoke(kMethods[56], args));
}

// Takes only the session and the object; ObjectModifyFinishesConfig, four rows further on, adds
// ModifiedLine, NewFinish and Modify.
QString SceneObject::ObjectGetFinishesConfig(int32_t SessionId, int32_t ObjectId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId)};
    return AsText(client_->Invoke(kMethods[57], args));
}

// InfoType comes last here and in ObjectSetInfo, where the new value is inserted before it.
// Numbers come back as text and are the caller's to parse.
QString SceneObject::ObjectGetInfo(int32_t SessionId, int32_t ObjectId, int32_t InfoType) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(InfoType)};
    return AsText(client_->Invoke(kMethods[58], args));
}

QString SceneObject::ObjectGetKeywordInfo(int32_t SessionId, int32_t ObjectId,
                                          const QString& Keyword) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(Keyword)};
    return AsText(client_->Invoke(kMethods[59], args));
}

// The whole script comes back as one string, its length taken from the BSTR in the automation
// client, so no size limit is applied here.
QString SceneObject::ObjectGetScript(int32_t SessionId, int32_t ObjectId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId)};
    return AsText(client_->Invoke(kMethods[60], args));
}

// No list is passed, unlike in GenericModifyFinishesConfig, so ModifiedLine is third here and
// fourth there.
QString SceneObject::ObjectModifyFinishesConfig(int32_t SessionId, int32_t ObjectId,
                                                int32_t ModifiedLine, int32_t NewFinish,
                                                int32_t Modify) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(ModifiedLine), dovrelia::Value(NewFinish),
                                      dovrelia::Value(Modify)};
    return AsText(client_->Invoke(kMethods[61], args));
}

// Answers a Long although EditSelectAll and EditSelectFromRectangle answer Bools, and
// MultipleSelection is a Long too: the caller turns its flag into a number first. A failed call
// gives 0.
int32_t SceneObject::ObjectSelect(int32_t SessionId, int32_t ObjectId, int32_t MultipleSelection) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(MultipleSelection)};
    return AsLong(client_->Invoke(kMethods[62], args));
}

// The parameter Value hides the type dovrelia::Value inside this body, which is why the qualified
// name is needed; a bare Value(...) would not compile.
bool SceneObject::ObjectSetInfo(int32_t SessionId, int32_t ObjectId, const QString& Value,
                                int32_t InfoType) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId),
                                      dovrelia::Value(Value), dovrelia::Value(InfoType)};
    return AsBool(client_->Invoke(kMethods[63], args));
}

bool SceneObject::ObjectWizard(int32_t SessionId, int32_t ObjectId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ObjectId)};
    return AsBool(client_->Invoke(kMethods[64], args));
}

// MaxDistance is a whole number, so fractions of the engine's unit cannot be asked for. The list
// comes back as one text, empty after a failure.
QString SceneObject::ObjectsAgainstWallGetList(int32_t SessionId, int32_t WallId,
                                               int32_t MaxDistance) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(WallId),
                                      dovrelia::Value(MaxDistance)};
    return AsText(client_->Invoke(kMethods[65], args));
}

// Takes no object number, unlike ObjectGetKeywordInfo: Keyword is the second argument here and the
// third there.
QString SceneObject::SceneGetKeywordInfo(int32_t SessionId, const QString& Keyword) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Keyword)};
    return AsText(client_->Invoke(kMethods[66], args));
}

// Fails as -1, so a Rank the engine turns down with an error yields -1, not 0.
int32_t SceneObject::SceneGetObjectId(int32_t SessionId, int32_t Rank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Rank)};
    return AsLong(client_->Invoke(kMethods[67], args));
}

// A failed call gives 0, the same as an empty scene. Loops over SceneGetObjectId then simply do
// not run, but code that must know the difference cannot take it from this number.
int32_t SceneObject::SceneGetObjectsNb(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[68], args));
}

// The reverse of SceneValueToIncrements: a Long goes in and text comes out. The text is not turned
// into a double here, so its decimal separator is the caller's concern.
QString SceneObject::SceneIncrementsToValue(int32_t SessionId, int32_t IncrementsNumber) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),
                                      dovrelia::Value(IncrementsNumber)};
    return AsText(client_->Invoke(kMethods[69], args));
}

// The rank comes before the file name, in contrast to rows such as EditPlaceLinearObject, where
// the catalogue follows the session directly.
bool SceneObject::SceneInsertGeneric(int32_t SessionId, int32_t GenericRank,
                                     const QString& CatalogFileName) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(GenericRank),
                                      dovrelia::Value(CatalogFileName)};
    return AsBool(client_->Invoke(kMethods[70], args));
}

// Value is again a parameter name that hides the type. The new value precedes InfoType, the number
// that goes with it.
bool SceneObject::SceneSetInfo(int32_t SessionId, const QString& Value, int32_t InfoType) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Value),
                                      dovrelia::Value(InfoType)};
    return AsBool(client_->Invoke(kMethods[71], args));
}

// Value comes before Keyword, and both are text, so a swapped pair would be sent without
// complaint.
bool SceneObject::SceneSetKeywordInfo(int32_t SessionId, const QString& Value,
                                      const QString& Keyword) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Value),
                                      dovrelia::Value(Keyword)};
    return AsBool(client_->Invoke(kMethods[72], args));
}

// The text is passed as given, with no parsing here. A failed call gives 0, which is also a
// possible result for a value of zero.
int32_t SceneObject::SceneValueToIncrements(int32_t SessionId, const QString& Value) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Value)};
    return AsLong(client_->Invoke(kMethods[73], args));
}

// Acts on the selection the engine holds for the session; no object is named. The same goes for
// SelectionOpen, SelectionHide and SelectionShow.
bool SceneObject::SelectionClose(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[74], args));
}

// The list is one opaque text to this code, as it is in SelectionSetList, which takes one.
QString SceneObject::SelectionGetList(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsText(client_->Invoke(kMethods[75], args));
}

// Fails as -1, while SelectionGetObjectsNb fails as 0, so a loop bounded by that count makes no
// calls when the engine is unreachable.
int32_t SceneObject::SelectionGetObjectId(int32_t SessionId, int32_t SelectedObjectRank) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),
                                      dovrelia::Value(SelectedObjectRank)};
    return AsLong(client_->Invoke(kMethods[76], args));
}

// Asks the engine anew at each call; no count is cached on this side, so a value read earlier goes
// stale when the selection changes.
int32_t SceneObject::SelectionGetObjectsNb(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[77], args));
}

bool SceneObject::SelectionHide(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[78], args));
}

bool SceneObject::SelectionOpen(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[79], args));
}

// Twelve arguments: after the image size come two groups of X, Y and angle, Orig then Ext,
// followed by Distance. The angles and Distance are Doubles and the rest are Longs, Duplicate
// included.
bool SceneObject::SelectionPixelMove(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                     int32_t PixelXOrig, int32_t PixelYOrig, double OXYAngleOrig,
                                     int32_t PixelXExt, int32_t PixelYExt, double OXYAngleExt,
                                     double Distance, int32_t Duplicate, int32_t Percussion) {
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),  dovrelia::Value(ImageResX),  dovrelia::Value(ImageResY),
        dovrelia::Value(PixelXOrig), dovrelia::Value(PixelYOrig), dovrelia::Value(OXYAngleOrig),
        dovrelia::Value(PixelXExt),  dovrelia::Value(PixelYExt),  dovrelia::Value(OXYAngleExt),
        dovrelia::Value(Distance),   dovrelia::Value(Duplicate),  dovrelia::Value(Percussion)};
    return AsBool(client_->Invoke(kMethods[80], args));
}

// The contract row has sixteen arguments but this method offers eleven: the OYZ and OZX angles of
// both groups and Distance are fixed at 0.0.
bool SceneObject::SelectionMove(int32_t SessionId, int32_t SceneXOrig, int32_t SceneYOrig,
                                int32_t SceneZOrig, double OXYAngleOrig, int32_t SceneXExt,
                                int32_t SceneYExt, int32_t SceneZExt, double OXYAngleExt,
                                int32_t Duplicate, int32_t Percussion) {
    // The five zeros stand at places 6, 7, 12, 13 and 14. They are written 0.0 and not 0, because
    // an int would make a Long and be sent as VT_I4 where the contract says D.
    std::vector<dovrelia::Value> args{
        dovrelia::Value(SessionId),  dovrelia::Value(SceneXOrig),   dovrelia::Value(SceneYOrig),
        dovrelia::Value(SceneZOrig), dovrelia::Value(OXYAngleOrig), dovrelia::Value(0.0),
        dovrelia::Value(0.0),        dovrelia::Value(SceneXExt),    dovrelia::Value(SceneYExt),
        dovrelia::Value(SceneZExt),  dovrelia::Value(OXYAngleExt),  dovrelia::Value(0.0),
        dovrelia::Value(0.0),        dovrelia::Value(0.0),          dovrelia::Value(Duplicate),
        dovrelia::Value(Percussion)};
    // Index 95 and not a neighbour of 80: this row stands at the end of the table, after
    // ZoomAdjusted at 94, out of alphabetical order.
    return AsBool(client_->Invoke(kMethods[95], args));
}

// All three angles are Doubles, in the order OXY, OYZ, OZX, the order SelectionMove's row uses as
// well.
bool SceneObject::SelectionRotate(int32_t SessionId, double OXYAngle, double OYZAngle,
                                  double OZXAngle) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(OXYAngle),
                                      dovrelia::Value(OYZAngle), dovrelia::Value(OZXAngle)};
    return AsBool(client_->Invoke(kMethods[81], args));
}

bool SceneObject::SelectionSetList(int32_t SessionId, const QString& SelectionList) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(SelectionList)};
    return AsBool(client_->Invoke(kMethods[82], args));
}

bool SceneObject::SelectionShow(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[83], args));
}

// A whole number, as is the argument of ViewSetObserverHAngle, so reading and setting back loses
// nothing on this side. A failed call gives 0, which is also an ordinary angle.
int32_t SceneObject::ViewGetObserverHAngle(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[84], args));
}

int32_t SceneObject::ViewGetObserverVAngle(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[85], args));
}

// The failure value 0 is also a possible coordinate, so a failed read cannot be recognised from
// the number.
int32_t SceneObject::ViewGetObserverX(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[86], args));
}

// X and Y are two separate calls, so a view that moves in between gives a mixed pair.
int32_t SceneObject::ViewGetObserverY(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsLong(client_->Invoke(kMethods[87], args));
}

// ViewMode is sent as a number without a range check; FileExportCatalogImage and ObjectExportImage
// take a ViewMode of their own with each call.
bool SceneObject::ViewSetMode(int32_t SessionId, int32_t ViewMode) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ViewMode)};
    return AsBool(client_->Invoke(kMethods[88], args));
}

// Angle is a Long here, unlike the Double Angle of the outline exports, so a fractional angle has
// to be rounded by the caller.
bool SceneObject::ViewSetObserverHAngle(int32_t SessionId, int32_t Angle) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Angle)};
    return AsBool(client_->Invoke(kMethods[89], args));
}

bool SceneObject::ViewSetObserverVAngle(int32_t SessionId, int32_t Angle) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(Angle)};
    return AsBool(client_->Invoke(kMethods[90], args));
}

// ImageResX and ImageResY go along with the pixel, as in ZoomMove and GetPointedObject;
// ZoomPercentage is a whole number passed on as it is.
bool SceneObject::ZoomFromPoint(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                int32_t PixelX, int32_t PixelY, int32_t ZoomPercentage) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId), dovrelia::Value(ImageResX),
                                      dovrelia::Value(ImageResY), dovrelia::Value(PixelX),
                                      dovrelia::Value(PixelY),    dovrelia::Value(ZoomPercentage)};
    return AsBool(client_->Invoke(kMethods[91], args));
}

bool SceneObject::ZoomInitial(int32_t SessionId) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId)};
    return AsBool(client_->Invoke(kMethods[92], args));
}

// Both pixels are sent as positions and no difference is worked out here; the seven arguments are
// all Longs, told apart by place alone.
bool SceneObject::ZoomMove(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                           int32_t StartPixelX, int32_t StartPixelY, int32_t EndPixelX,
                           int32_t EndPixelY) {
    std::vector<dovrelia::Value> args{dovrelia::Value(SessionId),   dovrelia::Value(ImageResX),
                                      dovrelia::Value(ImageResY),   dovrelia::Value(StartPixelX),
                                      dovrelia::Value(StartPixelY), dovrelia::Value(EndPixelX),
                                      dovrelia::Value(EndPixelY)};
    return AsBool(client_->Invoke(kMethods[93], args));
}

} // namespace dovrelia
