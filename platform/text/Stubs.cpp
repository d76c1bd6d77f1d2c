// Temporary bodies so the library links while the real ones are written.
#include "platform/text/AttributedString.h"
