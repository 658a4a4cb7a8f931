// The program's view of the automation library: the 94 methods of Orvantis that the desktop
// calls, typed as their contract gives them, over one late-bound call by name. The automation
// client makes real objects by ProgID; tests put a recording fake in its place. Every method
// answers its failure value (False, "", 0 or -1) when the call fails: no error reaches the
// handler that made it.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace dovrelia {

// A value crossing the interface: Long, Double, Boolean or String.
using Value = std::variant<int32_t, double, bool, QString>;
// The kinds stand in the same order as the alternatives of Value, so a kind's number equals
// Value::index(): a Boolean is 2 in both. Add a kind at the same place in both lists, or that
// match is lost.
enum class ValueKind : char { Long, Double, Bool, Text };
// Four kinds, as many as the slots of objects_ in OrvantisClient; a fifth would need that array to
// grow with it.
enum class ObjectKind : char { Appli, Scene, Catalog, Dico };

// The bare name, for text; CreateObject takes the prefixed form that ProgId gives.
const char* ObjectName(ObjectKind kind); // "Appli" ...
QString ProgId(ObjectKind kind);         // "Orvantis.Appli" ...

// One method of the contract: its parameters as "Name:T" separated by blanks (T one of L, D,
// B, S), the kind of its result and the value it answers when the call fails.
struct MethodSpec {
    // Part of the method's identity: FileLoad exists on Scene, Catalog and Dico, so a name alone
    // does not settle which method is meant.
    ObjectKind object;
    const char* name;
    // In this form GetInfo of CatalogObject reads "SessionId:L InfoType:L". The order is that of
    // the typed declaration below, since arguments cross by position.
    const char* params;
    ValueKind result;
    // Chosen per method because 0 can be a real answer. PlaceArticle takes any id of 0 or more
    // from EditPlaceObjectPixel as a placed object, so only a negative value can tell it that the
    // call failed.
    int32_t failure; // for a Long result; False and "" otherwise
};
// The span only views the table: the caller owns nothing and frees nothing.
std::span<const MethodSpec> ContractMethods();
// Needs both keys, as the same name can belong to several objects with different parameters. Test
// the pointer before reading through it.
const MethodSpec* FindContractMethod(ObjectKind object, const QString& name);
// Counts the "Name:T" items of params, so "SessionId:L Rank:L" gives 2.
int ParamCount(const MethodSpec& method);
// The kind comes from method.result, and method.failure counts only for a Long: a Long method with
// failure -1 answers -1, a Boolean one False and a String one "".
Value FailureValue(const MethodSpec& method);
// The zero of a kind: 0, 0.0, False or "".
Value ZeroValue(ValueKind kind);

// An automation object reached by method name.
class LateBound {
  public:
    // Virtual because OrvantisClient holds its objects as unique_ptr<LateBound> and destroys them
    // through this base.
    virtual ~LateBound() = default;
    // Calls the method, every argument by reference. The result converted to `result`, or
    // nothing when the call failed (unknown name, the call's own failure, a result that does
    // not convert), with one warning line saying which.
    virtual std::optional<Value> Call(const QString& name, std::vector<Value>& args,
                                      ValueKind result) = 0;
    // The object's ProgID, for messages and logs.
    virtual QString Name() const = 0;
};

// Declared ahead because the client and these classes refer to each other: the client holds them
// by pointer, and each of them keeps a pointer to the client.
class AppliObject;
class SceneObject;
class CatalogObject;
class DicoObject;

// Abstract only in CreateObject: a derived class decides how an object is made, while the typed
// calls, the lookup of the object and the failure values stay common to real and fake objects.
// Control goes from a typed method through Invoke to LateBound::Call.
class OrvantisClient {
  public:
    // Constructor and destructor are only declared here: the unique_ptr members point to classes
    // still incomplete at this point, and code that may destroy them needs the full definitions.
    OrvantisClient();
    virtual ~OrvantisClient();
    // The typed objects take a raw pointer to their client, so a client has to stay at one
    // address. With copying deleted, no move is generated either.
    OrvantisClient(const OrvantisClient&) = delete;
    OrvantisClient& operator=(const OrvantisClient&) = delete;

    // Makes the object registered under the ProgID; null, with the reason in *error, when it
    // cannot be made (not registered, its library does not load).
    virtual std::unique_ptr<LateBound> CreateObject(const QString& progId, QString* error) = 0;

    // The four objects, made in the order Appli, Scene, Catalog, Dico. False at the first
    // that cannot be made, with a message naming its ProgID in *error.
    bool CreateObjects(QString* error);
    bool HasObjects() const;
    void ReleaseObjects();

    // The four accessors dereference their pointer without a test, so the typed object must exist
    // before the call. The reference stays the client's property and must not be kept longer than
    // the client.
    AppliObject& Appli() { return *appli_; }
    SceneObject& Scene() { return *scene_; }
    CatalogObject& Catalog() { return *catalog_; }
    DicoObject& Dico() { return *dico_; }

    // One typed call: the method's object called by name; its failure value (and one warning
    // line) when the object is missing or the call fails.
    Value Invoke(const MethodSpec& method, std::vector<Value>& args);

  private:
    // Declared before the typed objects, so it is destroyed after them: members go in reverse
    // order of declaration.
    std::unique_ptr<LateBound> objects_[4];
    // The typed objects own no automation object; those belong to objects_. Each holds just the
    // way back to the client.
    std::unique_ptr<AppliObject> appli_;
    std::unique_ptr<SceneObject> scene_;
    std::unique_ptr<CatalogObject> catalog_;
    std::unique_ptr<DicoObject> dico_;
};

// The methods of Orvantis.Appli.
class AppliObject {
  public:
    // Stores the pointer without taking ownership, so the client must outlive this object. The
    // same holds for the other three typed classes.
    explicit AppliObject(OrvantisClient* client) : client_(client) {}
    QString CatalogGetFinishCodeAndName(int32_t SessionId, const QString& CatalogFileName,
                                        int32_t FinishTypeRank, int32_t FinishRank);
    QString CatalogGetFinishTypeName(int32_t SessionId, const QString& CatalogFileName,
                                     int32_t FinishTypeRank);
    QString CatalogGetSectionsList(int32_t SessionId, const QString& CatalogFileName, bool AllItems,
                                   const QString& Format);
    // Ranks chain downwards: a section's rank narrows the list of blocks, a block's rank the list
    // of articles. FinishTypesList and FinishesList are neighbouring strings here and in the calls
    // below, so swapping them compiles.
    QString CatalogGetValidArticlesList(int32_t SessionId, const QString& CatalogFileName,
                                        const QString& FinishTypesList, const QString& FinishesList,
                                        int32_t BlockRank, bool AllItems, const QString& Format);
    QString CatalogGetValidBlocksList(int32_t SessionId, const QString& CatalogFileName,
                                      const QString& FinishTypesList, const QString& FinishesList,
                                      int32_t SectionRank, bool AllItems, const QString& Format);
    QString CatalogModifyFinishesConfig(int32_t SessionId, const QString& CatalogFileName,
                                        const QString& FinishTypesList, const QString& FinishesList,
                                        int32_t ModifiedLine, int32_t NewFinish);
    // Takes no session, like ShowMessages and the two StartSession calls. The other methods of
    // Appli, and those of Catalog, Dico and Scene, have SessionId as their first parameter.
    bool CenterWindow(int32_t WindowHandle);
    bool EndSession(int32_t SessionId);
    bool SetLanguage(int32_t SessionId, const QString& Language);
    bool ShowMessages(bool Show);
    int32_t StartSession(const QString& IniFileNameWithoutPath);
    int32_t StartSessionFromCallParams(int32_t CallParamsBlock);

  private:
    OrvantisClient* client_;
};

// The methods of Orvantis.Catalog.
class CatalogObject {
  public:
    explicit CatalogObject(OrvantisClient* client) : client_(client) {}
    QString DicoGetStringFromKey(int32_t SessionId, const QString& KeyString,
                                 const QString& LanguageCode);
    // Width and Depth stand before the file name, the picture's XRes and YRes after it. They are
    // all Longs, so the compiler does not notice a swapped pair.
    bool FileExportFamilyFinishImage(int32_t SessionId, int32_t FinishTypeRank, int32_t FinishRank,
                                     int32_t TextureRank, int32_t Width, int32_t Depth,
                                     const QString& ImageFileName, int32_t XRes, int32_t YRes,
                                     int32_t JPEGQuality, int32_t AntiAliasing);
    bool FileExportModelImage(int32_t SessionId, const QString& FinishTypesList,
                              const QString& FinishesList, const QString& ImageFileName,
                              int32_t XRes, int32_t YRes, int32_t JPEGQuality,
                              int32_t AntiAliasing);
    // The one method of this class that names a catalogue file. The table calls below carry only
    // ranks, so they depend on the catalogue loaded before them, whereas the Catalog calls of
    // AppliObject name their file each time.
    bool FileLoad(int32_t SessionId, const QString& CatalogFileName, const QString& Password);
    int32_t GetClusterRankFromModelFinishType(int32_t SessionId, int32_t ModelRank,
                                              const QString& FinishType);
    QString GetInfo(int32_t SessionId, int32_t InfoType);
    int32_t TableGetClusterRankFromLineRank(int32_t SessionId, int32_t Table, int32_t LineRank);
    int32_t TableGetFirstLineRankFromClusterRank(int32_t SessionId, int32_t Table,
                                                 int32_t ClusterRank);
    QString TableGetLineInfo(int32_t SessionId, int32_t Table, int32_t ClusterRank,
                             int32_t LineRank, int32_t InfoColumnRank);
    // Has the same parameter types as TableGetLineRankFromName, so a name passed here by mistake
    // compiles.
    int32_t TableGetLineRankFromCode(int32_t SessionId, int32_t Table, int32_t ClusterRank,
                                     int32_t LineRank, const QString& Code, bool BackScan);
    int32_t TableGetLineRankFromName(int32_t SessionId, int32_t Table, int32_t ClusterRank,
                                     int32_t LineRank, const QString& Name, bool BackScan);
    int32_t TableGetLinesNb(int32_t SessionId, int32_t Table, int32_t ClusterRank);

  private:
    OrvantisClient* client_;
};

// The methods of Orvantis.Dico.
class DicoObject {
  public:
    explicit DicoObject(OrvantisClient* client) : client_(client) {}
    bool FileLoad(int32_t SessionId, const QString& DicoFileName);
    bool FileSave(int32_t SessionId, const QString& DicoFileName);
    // Key and language are both strings, key first, as in DicoGetStringFromKey of CatalogObject.
    QString GetStringFromKey(int32_t SessionId, const QString& KeyString,
                             const QString& KeyLanguageCode);
    // Names no file; in this class only FileLoad and FileSave do.
    bool InsertLine(int32_t SessionId, const QString& Ident, const QString& KeyString);

  private:
    OrvantisClient* client_;
};

// The methods of Orvantis.Scene.
class SceneObject {
  public:
    explicit SceneObject(OrvantisClient* client) : client_(client) {}
    bool EditDelete(int32_t SessionId);
    // A pixel means a place only together with the size of the picture it was taken from.
    // ImageResX and ImageResY must therefore be the size at which the view on screen was exported,
    // here and in the other pixel calls.
    QString EditGetMagneticPoint(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                 int32_t PixelX, int32_t PixelY, int32_t MagneticMargin);
    bool EditIsRedoPossible(int32_t SessionId);
    bool EditIsUndoPossible(int32_t SessionId);
    // PlaceArticle calls this with Place 0 before it places an article and with Place 1
    // afterwards.
    bool EditPlaceLinearObject(int32_t SessionId, const QString& CatalogFileName,
                               const QString& ArticleRef, const QString& FinishesList,
                               int32_t Place);
    // Answers the new object's id, not a Boolean, and 0 counts as an id. Ten Longs in a row
    // precede OXYAngle, so check their order by hand: Altitude comes before AltitudeType, although
    // PlaceArticle reads the type from the earlier column.
    int32_t EditPlaceObjectPixel(int32_t SessionId, const QString& CatalogFileName,
                                 const QString& ArticleRef, int32_t HandingType, int32_t Width,
                                 int32_t Depth, int32_t Height, int32_t ImageResX,
                                 int32_t ImageResY, int32_t PixelX, int32_t PixelY,
                                 int32_t Altitude, int32_t AltitudeType, double OXYAngle,
                                 int32_t Opened, int32_t Percussion, int32_t Pool);
    bool EditSelectAll(int32_t SessionId);
    bool EditSelectFromRectangle(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                                 int32_t PixelX1, int32_t PixelY1, int32_t PixelX2, int32_t PixelY2,
                                 bool MultipleSelection);
    bool EditUndo(int32_t SessionId);
    bool FileExportCatalogBlockImages(int32_t SessionId, const QString& CatalogFileName,
                                      const QString& BlocksList, int32_t HandingType,
                                      int32_t Opened, int32_t ViewMode,
                                      const QString& ImageFileName, int32_t XRes, int32_t YRes,
                                      const QString& BackGroundColor, bool Transparent,
                                      int32_t JPEGQuality, int32_t AntiAliasing);
    bool FileExportCatalogImage(int32_t SessionId, const QString& CatalogFileName,
                                const QString& ArticleRef, int32_t HandingType, int32_t Opened,
                                int32_t ViewMode, const QString& ImageFileName, int32_t XRes,
                                int32_t YRes, const QString& BackGroundColor, bool Transparent,
                                int32_t JPEGQuality, int32_t AntiAliasing);
    // Unlike FileExportCatalogImage it takes the article's dimensions and angle, so the outline
    // has to be exported again whenever one of them changes.
    bool FileExportCatalogOutlineImage(int32_t SessionId, const QString& CatalogFileName,
                                       const QString& ArticleRef, int32_t HandingType,
                                       int32_t Width, int32_t Depth, int32_t Height, double Angle,
                                       int32_t Opened, const QString& ImageFileName, int32_t XRes,
                                       int32_t YRes);
    // ExportDropView passes an empty BackGroundColor with Transparent false, and varies only the
    // anti-aliasing from view to view.
    bool FileExportImage(int32_t SessionId, const QString& ImageFileName, int32_t XRes,
                         int32_t YRes, const QString& BackGroundColor, bool Transparent,
                         int32_t JPEGQuality, int32_t AntiAliasing);
    bool FileExportSelectionImage(int32_t SessionId, const QString& SelectionImageFileName,
                                  int32_t XRes, int32_t YRes);
    bool FileExportSelectionOutlineImage(int32_t SessionId, int32_t PixelXRot, int32_t PixelYRot,
                                         double Angle, const QString& ImageFileName, int32_t XRes,
                                         int32_t YRes);
    bool FileLoad(int32_t SessionId, const QString& SceneFileName);
    bool FileSave(int32_t SessionId, const QString& SceneFileName);
    QString GenericGetCatalogFileName(int32_t SessionId, int32_t GenericRank);
    QString GenericGetFinishesConfig(int32_t SessionId, int32_t GenericRank);
    QString GenericModifyFinishesConfig(int32_t SessionId, int32_t GenericRank,
                                        const QString& FinishesList, int32_t ModifiedLine,
                                        int32_t NewFinish, int32_t Modify);
    int32_t GetPointedObject(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                             int32_t PixelX, int32_t PixelY, int32_t PreviousObjectId);
    int32_t HeadingGetParentId(int32_t SessionId, int32_t HeadingRank, int32_t Factorized,
                               int32_t Rank);
    int32_t HeadingGetParentOccurrencesNb(int32_t SessionId, int32_t HeadingRank,
                                          int32_t Factorized, int32_t Rank);
    int32_t HeadingGetParentsNb(int32_t SessionId, int32_t HeadingRank, int32_t Factorized);
    // Answers a Long where the FileLoad calls answer a Boolean. Do not test it as a truth value: a
    // failure of -1 would count as true.
    int32_t LayersSetLoad(int32_t SessionId, const QString& LayersFileName,
                          const QString& LayersSetName);
    bool ObjectExportImage(int32_t SessionId, int32_t ObjectId, int32_t Opened, int32_t ViewMode,
                           const QString& ImageFileName, int32_t XRes, int32_t YRes,
                           const QString& BackGroundColor, bool Transparent, int32_t JPEGQuality,
                           int32_t AntiAliasing);
    // ChildRank runs from 1 up to and including the number from ObjectGetChildrenNb. Pass the same
    // AllComponentLevels to both calls, or the count and the ranks speak of different lists.
    int32_t ObjectGetChildId(int32_t SessionId, int32_t ObjectId, int32_t ChildRank,
                             int32_t AllComponentLevels);
    int32_t ObjectGetChildrenNb(int32_t SessionId, int32_t ObjectId, int32_t AllComponentLevels);
    QString ObjectGetFinishCodeAndName(int32_t SessionId, int32_t ObjectId, int32_t FinishTypeRank,
                                       int32_t FinishRank);
    QString ObjectGetFinishesConfig(int32_t SessionId, int32_t ObjectId);
    // A failed call answers "", just as an info without content would. Callers that need a number
    // turn both into 0.
    QString ObjectGetInfo(int32_t SessionId, int32_t ObjectId, int32_t InfoType);
    QString ObjectGetKeywordInfo(int32_t SessionId, int32_t ObjectId, const QString& Keyword);
    QString ObjectGetScript(int32_t SessionId, int32_t ObjectId);
    QString ObjectModifyFinishesConfig(int32_t SessionId, int32_t ObjectId, int32_t ModifiedLine,
                                       int32_t NewFinish, int32_t Modify);
    // MultipleSelection is a Long here but a Boolean in EditSelectFromRectangle. A C++ true would
    // arrive as 1, while True in automation is -1, so pass kTrue for such Long flags, as the
    // placing code does.
    int32_t ObjectSelect(int32_t SessionId, int32_t ObjectId, int32_t MultipleSelection);
    // The text comes before InfoType, the reverse of what the getter's order suggests. Inside this
    // declaration the parameter name Value hides the type of that name.
    bool ObjectSetInfo(int32_t SessionId, int32_t ObjectId, const QString& Value, int32_t InfoType);
    bool ObjectWizard(int32_t SessionId, int32_t ObjectId);
    QString ObjectsAgainstWallGetList(int32_t SessionId, int32_t WallId, int32_t MaxDistance);
    QString SceneGetKeywordInfo(int32_t SessionId, const QString& Keyword);
    int32_t SceneGetObjectId(int32_t SessionId, int32_t Rank);
    int32_t SceneGetObjectsNb(int32_t SessionId);
    // The opposite of SceneValueToIncrements: a measure is text on one side and a whole number of
    // increments on the other.
    QString SceneIncrementsToValue(int32_t SessionId, int32_t IncrementsNumber);
    bool SceneInsertGeneric(int32_t SessionId, int32_t GenericRank, const QString& CatalogFileName);
    bool SceneSetInfo(int32_t SessionId, const QString& Value, int32_t InfoType);
    // Both arguments are strings with the value first, so writing the keyword first compiles and
    // sets the wrong thing.
    bool SceneSetKeywordInfo(int32_t SessionId, const QString& Value, const QString& Keyword);
    int32_t SceneValueToIncrements(int32_t SessionId, const QString& Value);
    // The Selection calls name no object unless they answer one: they work on the current
    // selection, so they depend on what ObjectSelect, the EditSelect calls or SelectionSetList
    // chose before.
    bool SelectionClose(int32_t SessionId);
    QString SelectionGetList(int32_t SessionId);
    int32_t SelectionGetObjectId(int32_t SessionId, int32_t SelectedObjectRank);
    int32_t SelectionGetObjectsNb(int32_t SessionId);
    bool SelectionHide(int32_t SessionId);
    bool SelectionOpen(int32_t SessionId);
    bool SelectionPixelMove(int32_t SessionId, int32_t ImageResX, int32_t ImageResY,
                            int32_t PixelXOrig, int32_t PixelYOrig, double OXYAngleOrig,
                            int32_t PixelXExt, int32_t PixelYExt, double OXYAngleExt,
                            double Distance, int32_t Duplicate, int32_t Percussion);
    // Moves the selection in scene units from one point and angle about Z to another (the
    // angles about the other axes and the distance 0), as SelectionPixelMove does from pixels.
    bool SelectionMove(int32_t SessionId, int32_t SceneXOrig, int32_t SceneYOrig,
                       int32_t SceneZOrig, double OXYAngleOrig, int32_t SceneXExt,
                       int32_t SceneYExt, int32_t SceneZExt, double OXYAngleExt, int32_t Duplicate,
                       int32_t Percussion);
    // One angle for each plane: OXY turns about Z, OYZ about X and OZX about Y.
    bool SelectionRotate(int32_t SessionId, double OXYAngle, double OYZAngle, double OZXAngle);
    bool SelectionSetList(int32_t SessionId, const QString& SelectionList);
    bool SelectionShow(int32_t SessionId);
    // A position or angle may really be 0 or -1, and a failure answers one of those, so the value
    // alone does not show that the call failed. The observer's angles have setters below, the
    // position has none.
    int32_t ViewGetObserverHAngle(int32_t SessionId);
    int32_t ViewGetObserverVAngle(int32_t SessionId);
    int32_t ViewGetObserverX(int32_t SessionId);
    int32_t ViewGetObserverY(int32_t SessionId);
    bool ViewSetMode(int32_t SessionId, int32_t ViewMode);
    bool ViewSetObserverHAngle(int32_t SessionId, int32_t Angle);
    bool ViewSetObserverVAngle(int32_t SessionId, int32_t Angle);
    bool ZoomFromPoint(int32_t SessionId, int32_t ImageResX, int32_t ImageResY, int32_t PixelX,
                       int32_t PixelY, int32_t ZoomPercentage);
    bool ZoomInitial(int32_t SessionId);
    // Both points are pixels of one picture, so a single pair of ImageRes values serves for start
    // and end.
    bool ZoomMove(int32_t SessionId, int32_t ImageResX, int32_t ImageResY, int32_t StartPixelX,
                  int32_t StartPixelY, int32_t EndPixelX, int32_t EndPixelY);

  private:
    OrvantisClient* client_;
};

} // namespace dovrelia
