#pragma once
// A DocumentTexte as JSON, for developer tools and tests (see tools/README.md).
#include "Word/modele/DocumentTexte.h"

#include <QJsonObject>

QJsonObject documentEnJson(const DocumentTexte &document);
QJsonObject texteEnJson(const AttributedString &texte);
