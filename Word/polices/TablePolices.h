#pragma once
// What documents' font tables (word/fontTable.xml) say of the families they name: its kind
// (serif, sans serif, fixed pitch, script, decorative) from w:pitch, w:family and w:panose1,
// an alternative name, and the entry itself, which the document keeps (DocumentTexte::polices)
// so that it is written back as it came.
//
// A family's kind is a fact about the family, not about one document: the reader declares
// each entry it reads (decrire), the first description of a family stays, and it serves every
// later resolution of that family (Polices::familleResolue: a family this machine lacks is
// replaced by fontconfig's choice for its kind).
//
//   DescriptionPolice d;  d.nom = "Garamond";  d.famille = "roman";
//   Polices::decrire(d);                        // Polices::genre("Garamond") == Genre::serif

#include <QString>
#include <QStringList>
#include <optional>

namespace Polices {

// The kind of a family, as a document describes it.
enum class Genre { inconnu, serif, sansSerif, chasseFixe, script, fantaisie };

// One w:font entry, its values checked: each is empty (absent) or of the form the schema
// gives (hexadecimal digits of the right count, one of the schema's words).
struct DescriptionPolice {
    QString nom;                // w:name, never empty
    QString nomAlternatif;      // w:altName
    QString panose;             // w:panose1: 20 hexadecimal digits
    QString jeuDeCaracteres;    // w:charset: 2 hexadecimal digits
    QString famille;            // w:family: roman, swiss, modern, script, decorative, auto
    bool pasTrueType = false;   // w:notTrueType
    QString pas;                // w:pitch: fixed, variable, default
    QStringList signature;      // w:sig: usb0…usb3 (8 digits each), csb0, csb1 (8 digits each); empty or 6

    // fixed pitch → chasseFixe; else the w:family word (roman → serif, swiss → sansSerif,
    // modern → chasseFixe, script → script, decorative → fantaisie); else the panose: a
    // Latin text face (first byte 2) monospaced (fourth byte 9) → chasseFixe, with serifs
    // (second byte 2…10) → serif, without (11…15) → sansSerif; a hand-written one (3) →
    // script, a decorative one (4) → fantaisie; else inconnu.
    Genre genre() const;

    bool operator==(const DescriptionPolice &) const = default;
};

// Records a family's description unless one is already known for that name (compared
// without case). A description without a name is ignored. Thread-safe.
void decrire(const DescriptionPolice &description);
// Forgets every description recorded (a test starts from none). Thread-safe.
void oublierDescriptions();
// The description known for a family (compared without case), if any. Thread-safe.
std::optional<DescriptionPolice> description(const QString &famille);
// The kind of a family: that of its description, inconnu without one.
Genre genre(const QString &famille);

}  // namespace Polices
