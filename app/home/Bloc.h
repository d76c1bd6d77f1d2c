#pragma once
// One reusable block: a few whole paragraphs, a table or a signature that the user inserts
// anywhere. A user block is a file of the library's folder; a built-in block has none.
//
//   Bloc b{QStringLiteral("fourni-signature"), QStringLiteral("Signature"), texte, true};

#include "platform/text/AttributedString.h"

#include <QString>

struct Bloc {
    // A user block: the name of its file without the extension (a new UUID, upper case, when the
    // library made it). A built-in block: one of the identifiers beginning "fourni-".
    QString id;
    // The name shown to the user, as typed (never looked up).
    QString nom;
    // Whole paragraphs with all their attributes.
    AttributedString contenu;
    // A built-in block, which cannot be deleted.
    bool fourni = false;
};
