// The client contract as the program sees it: its table of methods and the typed calls over
// the recording fake.
#include "desktop/client/orvantis_client.h"
#include "tests/desktop/support/fake_orvantis.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dovrelia::ObjectKind;
using dovreliatest::FakeOrvantis;

// The ninety-four of the automation contract, the zoom on all objects, which frames the printed
// perspective, and the move in scene units, which lays a moved unit facing its wall.
TEST(ContractTable, HoldsTheNinetySixMethodsOfTheFourClasses) {
    // The enum value is the index, so the four kinds must run from 0 to 3, and a fifth kind needs
    // a longer array before the loop may count it. The expected counts add up to the whole table:
    // 12 + 12 + 4 + 68 = 96.
    int counts[4] = {};
    for (const auto& m : dovrelia::ContractMethods())
        ++counts[int(m.object)];
    EXPECT_EQ(counts[int(ObjectKind::Appli)], 12);
    EXPECT_EQ(counts[int(ObjectKind::Catalog)], 12);
    EXPECT_EQ(counts[int(ObjectKind::Dico)], 4);
    EXPECT_EQ(counts[int(ObjectKind::Scene)], 68);
}

// The failure value belongs to the method, not to its return type: among the int32_t methods some
// fail with -1 and others with 0. A variant compares equal only when both sides hold the same
// alternative, so the int32_t casts matter: int32_t(0) would not match false.
TEST(ContractTable, FailureValuesFollowTheContract) {
    struct Case {
        ObjectKind object;
        const char* name;
        dovrelia::Value failure;
    } cases[] = {
        {ObjectKind::Scene, "GetPointedObject", int32_t(-1)},
        {ObjectKind::Scene, "SelectionGetObjectsNb", int32_t(0)},
        {ObjectKind::Catalog, "TableGetLinesNb", int32_t(-1)},
        {ObjectKind::Catalog, "TableGetLineRankFromCode", int32_t(0)},
        {ObjectKind::Scene, "LayersSetLoad", int32_t(-1)},
        {ObjectKind::Scene, "FileLoad", false},
        {ObjectKind::Dico, "GetStringFromKey", QString()},
    };
    for (const Case& c : cases) {
        const auto* m = dovrelia::FindContractMethod(c.object, QString::fromLatin1(c.name));
        // A name absent from the table ends the test here, before the null pointer is dereferenced
        // on the next line.
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(dovrelia::FailureValue(*m), c.failure) << c.name;
    }
}

TEST(FakeOrvantis, LogsEachCallOnOneLine) {
    FakeOrvantis fake;
    QString error;
    ASSERT_TRUE(fake.CreateObjects(&error));
    fake.Scene().ZoomFromPoint(7, 653, 407, 326, 203, -23);
    fake.Dico().InsertLine(7, QStringLiteral("Label"), QStringLiteral("Objet : "));
    fake.Appli().ShowMessages(true);
    // The whole list is compared, so the four creations count as calls, in this order, and one
    // extra line would fail the test. Strings are logged in quotes, booleans as True, numbers
    // bare.
    const QStringList expected = {
        QStringLiteral("CreateObject(\"Orvantis.Appli\")"),
        QStringLiteral("CreateObject(\"Orvantis.Scene\")"),
        QStringLiteral("CreateObject(\"Orvantis.Catalog\")"),
        QStringLiteral("CreateObject(\"Orvantis.Dico\")"),
        QStringLiteral("Scene.ZoomFromPoint(7, 653, 407, 326, 203, -23)"),
        QStringLiteral("Dico.InsertLine(7, \"Label\", \"Objet : \")"),
        QStringLiteral("Appli.ShowMessages(True)"),
    };
    EXPECT_EQ(fake.Log(), expected);
}

TEST(FakeOrvantis, AnswersScriptedValuesThenTheFailureValue) {
    FakeOrvantis fake;
    ASSERT_TRUE(fake.CreateObjects(nullptr));
    // A scripted value serves one call: the first GetPointedObject gives 12, the second, with the
    // same arguments, falls back to -1.
    fake.Answer(QStringLiteral("Scene.GetPointedObject"), int32_t(12));
    // The function computes its answer from the call's arguments, counted from 0 after the object:
    // args[0] is 7 and args[1] is "Ouvrir", hence "Ouvrir!".
    fake.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                    [](const std::vector<dovrelia::Value>& args) {
                        return std::get<QString>(args[1]) + QStringLiteral("!");
                    });
    EXPECT_EQ(fake.Scene().GetPointedObject(7, 10, 10, 1, 1, -1), 12);
    EXPECT_EQ(fake.Scene().GetPointedObject(7, 10, 10, 1, 1, -1), -1);
    EXPECT_EQ(fake.Dico().GetStringFromKey(7, QStringLiteral("Ouvrir"), QStringLiteral("FRA")),
              QStringLiteral("Ouvrir!"));
    EXPECT_FALSE(fake.Scene().FileLoad(7, QStringLiteral("x.scn")));
}

TEST(FakeOrvantis, UnregisteredProgIdStopsTheObjectsWithItsName) {
    FakeOrvantis fake;
    // This must come before CreateObjects, which is where the missing name is noticed. Appli and
    // Scene come before Catalog in the creation order, yet HasObjects must still be false: a
    // partial set counts as none.
    fake.Unregister(QStringLiteral("Orvantis.Catalog"));
    QString error;
    EXPECT_FALSE(fake.CreateObjects(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Orvantis.Catalog"))) << error.toStdString();
    EXPECT_FALSE(fake.HasObjects());
    // Calls without objects answer their failure values.
    EXPECT_EQ(fake.Scene().SceneGetObjectId(7, 1), -1);
}

TEST(FakeOrvantis, ImageExportsWriteRealPicturesOfTheSizeAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeOrvantis fake;
    ASSERT_TRUE(fake.CreateObjects(nullptr));
    const QString plan = dir.filePath(QStringLiteral("PLAN.BMP"));
    const QString pers = dir.filePath(QStringLiteral("PERS.JPG"));
    const QString sel = dir.filePath(QStringLiteral("SELIMAGE.BMP"));
    EXPECT_TRUE(fake.Scene().FileExportImage(7, plan, 320, 200, QString(), false, 75, 1));
    EXPECT_TRUE(fake.Scene().FileExportImage(7, pers, 64, 48, QString(), false, 75, 1));
    EXPECT_TRUE(fake.Scene().FileExportSelectionImage(7, sel, 320, 200));
    // QImage gives a null image of size 0 x 0 when a file is missing or can't be decoded, so the
    // size check also proves that a readable picture was written.
    EXPECT_EQ(QImage(plan).size(), QSize(320, 200));
    EXPECT_EQ(QImage(pers).size(), QSize(64, 48));
    const QImage marks(sel);
    ASSERT_EQ(marks.size(), QSize(320, 200));
    EXPECT_EQ(marks.pixelColor(0, 0), QColor(Qt::black));
    // The point lies a quarter of the way in on both axes, 320 / 4 = 80 and 200 / 4 = 50, where
    // the fake paints a white mark on the black ground.
    EXPECT_EQ(marks.pixelColor(80, 50), QColor(Qt::white));
    // The list "3,12" yields one picture per entry, named after the number and placed in the
    // folder of the path given, with its extension.
    EXPECT_TRUE(fake.Scene().FileExportCatalogBlockImages(
        7, QStringLiteral("CAB"), QStringLiteral("3,12"), 0, 0, 2,
        dir.filePath(QStringLiteral("x.JPG")), 16, 16, QString(), false, 75, 1));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("3.JPG"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("12.JPG"))));
    // A scripted false replaces the success seen above and must also keep the fake from writing
    // the file. The name is new to this folder, so no earlier export can leave it there.
    fake.Answer(QStringLiteral("Scene.FileExportImage"), false);
    EXPECT_FALSE(fake.Scene().FileExportImage(7, dir.filePath(QStringLiteral("NO.BMP")), 10, 10,
                                              QString(), false, 75, 1));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("NO.BMP"))));
}
