// The table of the window classes the layer implements itself.
#include "platform/mfc/internal/Controls_p.h"

#include <cctype>

namespace mfc_internal
{

namespace
{

const ControlClass* const kClasses[] = { &dialogWindowClass, &buttonClass, &staticClass, &editClass,
    &comboBoxClass, &comboBoxExClass, &listBoxClass, &scrollBarClass, &progressClass, &toolTipClass,
    &upDownClass, &trackbarClass, &listViewClass, &treeViewClass, &tabClass, &shellTreeClass, &shellListClass,
    &shellComboClass, &headerClass };

} // namespace

const ControlClass& controlClassNamed(const std::string& name)
{
    // Outside controls are named by their class id.
    if (!name.empty() && name[0] == '{')
        return hostedControlClass;
    std::string lower;
    for (char c : name)
        lower += (char)tolower((unsigned char)c);
    for (const ControlClass* cls : kClasses)
        for (const char* const* n = cls->names; *n; ++n)
            if (lower == *n)
                return *cls;
    return plainWindowClass;
}

} // namespace mfc_internal
