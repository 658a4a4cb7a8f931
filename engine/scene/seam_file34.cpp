// Stand-ins of the session layer for the scene file (see the header).
#include "engine/scene/seam_file34.h"

#include "engine/scene/scene.h"
#include "engine/scene/seam_place37.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void SCENE_ReadSettings(SCENE* scene) {
    const char* ini = scene->UseIniPath();
    int country = int(GetProfileIntA("intl", "iCountry", 0));
    int unitDefault = (country == 1 || country == 2) ? 3 : 0;
    int unit = ini ? int(GetPrivateProfileIntA("Scene", "Unit", unitDefault, ini)) : unitDefault;
    scene->SetMeasureUnit(unit);
    if (scene->mmPerUnit == 0.0) scene->SetMeasureUnit(unitDefault);

    char text[128] = {};
    if (ini)
        GetPrivateProfileStringA("Scene", "Dim", "4000,4000,2500", text, sizeof text, ini);
    else
        std::snprintf(text, sizeof text, "4000,4000,2500");
    const char* p = text;
    int32_t room[3] = {};
    for (int i = 0; i < 3; ++i) {
        room[i] = scene->MMTextToSceneUnit(p);
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
    scene->room.x = room[0];
    scene->room.y = room[1];
    scene->room.z = room[2];

    text[0] = 0;
    if (ini) GetPrivateProfileStringA("Scene", "VATCoeff", "", text, sizeof text, ini);
    p = text;
    for (int i = 0; i < 3; ++i) {
        double v = (p && *p) ? std::strtod(p, nullptr) : 0.0;
        scene->vatCoefficients[i] = v != 0.0 ? v : 1.196;
        if (p) {
            p = std::strchr(p, ',');
            if (p) ++p;
        }
    }
    SCENE_ReadSystemObjectDefaults(scene);
}

void BILLBOOK_InitFromSetup(SCENE*, TMEM*) {}
void SCENE_UpdateBillbookTotal(SCENE*) {}

int TMEM_GetCurUserCode(TMEM*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
int TMEM_GetCurUserIniFileName(TMEM*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
int TMEM_GetFirstCurrencyCode(TMEM*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
