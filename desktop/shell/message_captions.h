// The main window's messages, Message1 to Message23: French texts its hidden labels hold for
// the dictionary to translate, which the window and its panels show in their prompts.
#pragma once

#include <QStringList>

namespace dovrelia {

// The captions of Message1 to Message23, in order.
const QStringList& MessageCaptions();

} // namespace dovrelia
