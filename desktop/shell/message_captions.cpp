/*
 * Supplies the main window's French message texts as one shared, read-only list.
 */
#include "desktop/shell/message_captions.h"

namespace dovrelia {

const QStringList& MessageCaptions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A text's place gives its number: item 0 is Message1. "Enregistrer sous" stands twice,
    // as Message6 and Message8, and dropping one would renumber all the texts after it.
    static const QStringList captions = {
        QStringLiteral("Cette opération supprimera tous les objets de la scène. Confirmez-vous ?"),
        QStringLiteral("Objet : "),
        QStringLiteral(" de type : -"),
        QStringLiteral(" (Nb objets : "),
        QStringLiteral("Imprimer la vue en cours ?"),
        QStringLiteral("Enregistrer sous"),
        QStringLiteral("Fichiers scène (*.SCN)|*.scn"),
        QStringLiteral("Enregistrer sous"),
        QStringLiteral("Voulez-vous enregistrer la scène en cours ?"),
        QStringLiteral("Ouvrir"),
        QStringLiteral(" - Sans titre"),
        QStringLiteral("Fermer"),
        QStringLiteral("sur"),
        QStringLiteral("Altitude du bas :"),
        QStringLiteral("Altitude du haut :"),
        QStringLiteral("Imprimer tout le dossier ?"),
        QStringLiteral("A propos de "),
        QStringLiteral("Version "),
        QStringLiteral("Chargement du catalogue "),
        QStringLiteral(" impossible"),
        QStringLiteral("Coloris façade"),
        QStringLiteral("L'ouverture doit être dans un mur !"),
        QStringLiteral("Attention : les prix indiqués dans ce logiciel sont valides jusqu'au "),
    };
    return captions;
}

} // namespace dovrelia
