#pragma once
// Builders of the writer's tests for lists, tables and drawings: list paragraphs
// with their labels, table cells, small pictures, and the programs that open a
// written package (LibreOffice headless with a private profile, python-docx).
#include "Word/modele/AttributsVL.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"

#include "common/TestSupport.h"
#include "ProgrammesExternes.h"

#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttachment.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace construction {

inline Attributes police(const QString &famille = QStringLiteral("Calibri"), double taille = 11)
{
    return Attributes{{Attr::Font, FontDescriptor(famille, taille)}};
}

// A list paragraph style: the lists (outermost first), a head indent and the
// first tab stop where the text after the label starts.
inline ParagraphStyle styleListe(const QList<TextListPtr> &listes, double retrait = 36, double tab = 18)
{
    ParagraphStyle ps;
    ps.textLists = listes;
    ps.headIndent = retrait;
    ps.firstLineHeadIndent = 0;
    ps.tabStops = {TextTab(TextAlignment::Left, tab), TextTab(TextAlignment::Left, retrait)};
    return ps;
}

// Appends one list paragraph: the label and a tab marked as list marker (when the
// label is not empty), then the text and a line feed.
inline void ajouterListe(MutableAttributedString &t, const ParagraphStyle &ps, const QString &etiquette,
                         const QString &texte, const Attributes &attributsEtiquette = police())
{
    Attributes base = police();
    base.insert(Attr::ParagraphStyle, ps);
    if (!etiquette.isEmpty()) {
        Attributes m = base;
        m.merge(attributsEtiquette);
        m.insert(Attr::ParagraphStyle, ps);
        m.insert(AttributsVL::marqueListe(), true);
        t.append(etiquette + QStringLiteral("\t"), m);
    }
    t.append(texte + QStringLiteral("\n"), base);
}

// Appends one ordinary paragraph.
inline void ajouterParagraphe(MutableAttributedString &t, const QString &texte, const Attributes &a = police())
{
    t.append(texte + QStringLiteral("\n"), a);
}

// Appends one paragraph whose style holds the given text blocks (cells, outermost first).
inline void ajouterDansCellules(MutableAttributedString &t, const QList<TextBlockPtr> &blocs, const QString &texte)
{
    ParagraphStyle ps;
    ps.textBlocks = blocs;
    Attributes a = police();
    a.insert(Attr::ParagraphStyle, ps);
    t.append(texte + QStringLiteral("\n"), a);
}

inline TextTableBlockPtr cellule(const TextTablePtr &table, int ligne, int colonne, int lignes = 1, int colonnes = 1)
{
    return std::make_shared<TextTableBlock>(table, ligne, lignes, colonne, colonnes);
}

// An image of that size and colour encoded in a format Qt writes ("PNG", "JPEG", "GIF"…).
inline QByteArray image(int l, int h, const char *format = "PNG", QColor couleur = QColor(200, 40, 40))
{
    QImage i(l, h, QImage::Format_RGB32);
    i.fill(couleur);
    QByteArray o;
    QBuffer b(&o);
    b.open(QIODevice::WriteOnly);
    i.save(&b, format);
    return o;
}

// A small GIF (1 x 1, one colour) written by hand: Qt reads GIF but does not write it.
inline QByteArray gif()
{
    static const unsigned char octets[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
        2, 2, 0x44, 0x01, 0, 0x3B};
    return QByteArray(reinterpret_cast<const char *>(octets), int(sizeof octets));
}

// ---- Programs that open written packages -------------------------------------------

// pythonAvecDocx(), soffice() and convertir(dossier, fichiers, filtre) come from
// ProgrammesExternes.h, shared with the reader's tests.
using programmes::convertir;
using programmes::pythonAvecDocx;
using programmes::soffice;

// Text of each file as LibreOffice reads it (converted to plain UTF-8 text), by
// base name; a file LibreOffice could not open has no entry.
inline QMap<QString, QString> texteSelonLibreOffice(const QStringList &fichiers)
{
    QMap<QString, QString> r;
    QTemporaryDir dir;
    if (!dir.isValid())
        return r;
    const auto res = convertir(dir.path(), fichiers, QStringLiteral("txt:Text (encoded):UTF8,LF,,,"));
    for (const QString &f : fichiers) {
        const QString base = QFileInfo(f).completeBaseName();
        const QString sortie = dir.filePath(base + QStringLiteral(".txt"));
        if (QFile::exists(sortie))
            r.insert(base, QString::fromUtf8(testsupport::readFile(sortie)));
    }
    (void)res;
    return r;
}

// content.xml of each file converted by LibreOffice to OpenDocument, by base
// name; a file LibreOffice could not open has no entry.
inline QMap<QString, QString> contenuSelonLibreOffice(const QStringList &fichiers)
{
    QMap<QString, QString> r;
    QTemporaryDir dir;
    if (!dir.isValid())
        return r;
    convertir(dir.path(), fichiers, QStringLiteral("odt"));
    for (const QString &f : fichiers) {
        const QString base = QFileInfo(f).completeBaseName();
        const QByteArray odt = testsupport::readFile(dir.filePath(base + QStringLiteral(".odt")));
        if (odt.isEmpty())
            continue;
        try {
            const Zip z = Zip::depuisOctets(odt);
            r.insert(base, QString::fromUtf8(z.lire(QStringLiteral("content.xml")).value_or(QByteArray())));
        } catch (const ErreurWord &) {
        }
    }
    return r;
}

// Opens each file with python-docx and prints, per file, one line:
// "<base> <paragraphs> <tables> <inline pictures> <text of every paragraph and cell>".
inline QMap<QString, QString> resumeSelonPythonDocx(const QString &python, const QStringList &fichiers)
{
    const QString script = QStringLiteral(R"(
import sys, os, docx
def textes(conteneur):
    for p in conteneur.paragraphs:
        yield p.text
    for t in conteneur.tables:
        for ligne in t.rows:
            for c in ligne.cells:
                yield from textes(c)
for chemin in sys.argv[1:]:
    d = docx.Document(chemin)
    nom = os.path.splitext(os.path.basename(chemin))[0]
    print(nom, len(d.paragraphs), len(d.tables), len(d.inline_shapes), '|'.join(textes(d)).replace('\n', ' '))
)");
    QStringList args{QStringLiteral("-c"), script};
    args += fichiers;
    const auto res = testsupport::run(python, args, 120000);
    QMap<QString, QString> r;
    if (res.exitCode != 0)
        return r;
    for (const QString &ligne : QString::fromUtf8(res.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype i = ligne.indexOf(QLatin1Char(' '));
        r.insert(ligne.left(i), ligne.mid(i + 1));
    }
    return r;
}

} // namespace construction
