/*
 * Turns a text number into the library's string and hands it, unescaped, to the virtual
 * ShowMessageBox.
 */
#include "services/prompt/message_prompt.h"

#include "services/locale/locale_manager.h"

namespace qel {

Answer MessagePromptInterface::ShowText(Text text, Buttons buttons, Look look)
{
    return ShowMessageBox(LoadString(text), buttons, look);
}

} // namespace qel
