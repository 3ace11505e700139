#pragma once

namespace ov::platform {

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), read
// without switching the process's locale: the few texts that are meant for
// the user's spreadsheet take it, everything else writes ".". "." when the
// locale is unknown or gives none.
char UserDecimalSeparator();

} // namespace ov::platform
