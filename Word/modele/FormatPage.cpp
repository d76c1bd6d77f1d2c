#include "Word/modele/FormatPage.h"

const FormatPage &FormatPage::a4()
{
    static const FormatPage page;
    return page;
}
