#pragma once
// The engine's own fonts and font lookup.
//
// The engine ships TrueType files in its "Polices" folder (Carlito and Caladea, metric-compatible
// with Calibri and Cambria) and registers them for the running process. Documents name
// "Calibri" and "Cambria"; the reader replaces them by the stand-ins (substitutions()) and the
// writer and the editor's display put the document's own names back (substitutionsInverses()).
//
// police() turns (family, size, bold, italic) into a FontDescriptor. The family is kept as
// given (after substitution) even when this machine lacks it, so it is written back unchanged;
// the replacements (a metric-compatible stand-in, a face of the same kind chosen by
// fontconfig, "Helvetica Neue", then the system font) apply only when a descriptor is
// resolved for measuring or drawing, by resoudre().
//
//   FontDescriptor f = Polices::police(QStringLiteral("Calibri"), 11, false, false);  // Carlito 11
//   QFont q = Polices::resoudre(f);                                                    // for QTextLayout

#include "Word/polices/TablePolices.h"
#include "platform/text/FontDescriptor.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Polices {

// "Calibri" → "Carlito", "Calibri Light" → "Carlito", "Cambria" → "Caladea". Keys match exactly
// (case-sensitive, whole name).
const QHash<QString, QString> &substitutions();
// "Carlito" → "Calibri", "Caladea" → "Cambria".
const QHash<QString, QString> &substitutionsInverses();

// Family used when none is given.
inline constexpr const char *familleParDefaut = "Times New Roman";
// First fallback family when a descriptor is resolved.
inline constexpr const char *familleDeSecours = "Helvetica Neue";

// Registers the engine's fonts for the process (QFontDatabase::addApplicationFont). Safe to
// call any number of times and from any thread; does its work once, as soon as a
// QGuiApplication exists (without one it does nothing and a later call tries again). A
// missing folder or a file that fails to register is not an error.
void enregistrer();
// True once enregistrer() has run its one registration.
bool estEnregistre();

// The engine's font folder: the first existing "Polices" folder among the one beside the
// executable, the installed share folder, and the build tree's one. Empty when none exists.
QString dossier();
// The files of a folder that are registered: its immediate entries (hidden ones included)
// whose extension is exactly "ttf" (lower case), in name order.
QStringList fichiersPolices(const QString &dossier);

// The font for (family, size, bold, italic): the family through substitutions(), or
// "Times New Roman" when none is given. Never fails; calls enregistrer() first.
FontDescriptor police(const std::optional<QString> &famille, double taille, bool gras, bool italique);
// The body face ("Calibri" through the substitution: "Carlito") at the size of the given font,
// bold when it is bold, never italic. Used for card-suit characters.
FontDescriptor calibriEquivalente(const FontDescriptor &police);

// Families registered from the engine's folder by enregistrer() (e.g. "Carlito", "Caladea").
QStringList famillesEnregistrees();

// Metric-compatible families of this machine that stand in, when drawing only, for families
// documents name but Linux lacks: "Times New Roman" → "Liberation Serif", "Arial" and
// "Helvetica" → "Liberation Sans", "Courier New" → "Liberation Mono", "Helvetica Neue" →
// "Liberation Sans", "Calibri" → "Carlito", "Cambria" → "Caladea"… Keys match exactly.
const QHash<QString, QString> &equivalentesMachine();

// True when this machine (or the engine's folder) provides the family, compared without case
// against the font database's families. False without a QGuiApplication.
bool familleDisponible(const QString &famille);
// fontconfig's choice, through Qt's font matching, for a family this machine lacks, of the
// given kind (TablePolices.h): the face Qt draws that family with the kind's style hint
// (Garamond, serif → "Noto Serif"; Consolas, fixed pitch → "Noto Sans Mono"). For a family of
// unknown kind, only when fontconfig knows the family itself (its choice is not the face it
// gives any unknown name). Empty otherwise, and without a QGuiApplication. Cached.
QString correspondance(const QString &famille, Genre genre);
using Correspondance = std::function<QString(const QString &famille, Genre genre)>;

// The names of a family as documents give it: one name, or a list of alternatives separated by
// semicolons, the one asked for first ("Liberation Sans;Arial", as LibreOffice writes styles):
// each name trimmed, empty ones left out.
QStringList nomsDeFamille(const QString &famille);

// The family actually used to draw a descriptor, the first available of: for each of its names
// (nomsDeFamille()) in turn, that name, its entry in equivalentesMachine(), the alternative name
// its font table gives and that name's entry; then fontconfig's choice for the first name's kind
// (correspondance()), "Helvetica Neue", that name's entry in equivalentesMachine(). Empty when
// none is available: the system font is used.
QString familleResolue(const FontDescriptor &police);
// The same with a given availability test (for tests and callers with their own font set),
// without fontconfig's choice, or with the given one.
QString familleResolue(const FontDescriptor &police, const std::function<bool(const QString &)> &disponible,
                       const Correspondance &correspondance = {});
// A family as the font menus, the settings column and the styles sheet show it: the family asked
// for (the first of a list, under the documents' own name for the engine's stand-ins: "Carlito"
// shows as "Calibri"), and, when this machine draws the text in another family, that one after
// it in parentheses: "Liberation Sans;Arial" → "Liberation Sans", "Times New Roman" → "Times New
// Roman (Liberation Serif)" where the machine lacks Times New Roman.
QString nomAffiche(const QString &famille);
QString nomAffiche(const QString &famille, const std::function<bool(const QString &)> &disponible,
                   const Correspondance &correspondance = {});
// The QFont that draws a descriptor: the family of familleResolue() with the descriptor's
// traits at its size; when that is empty, the system font at the size without bold or italic.
// Without a QGuiApplication (no font database): a QFont of the descriptor as it is.
QFont resoudre(const FontDescriptor &police);

}  // namespace Polices
