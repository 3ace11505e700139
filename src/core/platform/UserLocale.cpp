#include "platform/UserLocale.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace ov::platform {

char UserDecimalSeparator()
{
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // A separator of several bytes (none in practice) cannot stand for ".".
    const char separator = radix != nullptr && radix[0] != 0 && radix[1] == 0 ? radix[0] : '.';
    freelocale(user);
    return separator;
}

} // namespace ov::platform
