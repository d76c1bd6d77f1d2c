// Random editing sessions and the checks that follow each one (see EditionAleatoire.h).

#include "tools/edition-aleatoire/EditionAleatoire.h"

#include "tools/edition-aleatoire/DocumentsNumerotes.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/editor/StyleParagraphe.h"
#include "app/editor/Tableaux.h"
#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator64>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <cstdio>

namespace EditionAleatoire {

namespace {

// Takes three passes over the event queue, because an event handled in one pass may post another
// that waits for the next. Callers use it before reading the document's state, so that delayed
// work has had its turn.
void tourner()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What undo and redo must give back: the text with its attributes and the page model's
// notes, comments and objects (objects by identity and content: their frames follow the
// pagination).
struct Etat {
    // Held as a copy, since the session goes on editing the manuscript's own text after the
    // snapshot is taken.
    AttributedString texte;
    QMap<int, AttributedString> notes;
    QMap<int, Commentaire> commentaires;
    QList<QPair<QUuid, ObjetFlottant::Contenu>> objets;

    // The objects are listed in the manuscript's order and compared as a list, so two objects that
    // swap places count as a difference even when their contents are unchanged.
    static Etat de(const Manuscrit &m)
    {
        Etat e{m.texte().copy(), m.notes(), m.commentaires(), {}};
        for (const ObjetFlottant &o : m.objets())
            e.objets.append({o.id(), o.contenu});
        return e;
    }
    // The first difference from autre, empty when none.
    QString difference(const Etat &autre) const
    {
        // Called on the expected state with the one found as autre, hence the order of the
        // arguments: found first, expected second. The strings are compared before the attributes
        // because the loop below reads both texts at the same index, which needs equal lengths.
        if (texte.string() != autre.texte.string())
            return QStringLiteral("texte « %1 » au lieu de « %2 »").arg(autre.texte.string(), texte.string());
        if (!(texte == autre.texte)) {
            // Looks for the first character whose attributes differ, to give a place in the
            // message. The message without a place covers two texts that compare unequal although
            // no single character does.
            for (int i = 0; i < texte.length(); ++i) {
                if (!(texte.attributes(i) == autre.texte.attributes(i)))
                    return QStringLiteral("attributs différents au caractère %1").arg(i);
            }
            return QStringLiteral("attributs différents");
        }
        if (notes != autre.notes)
            return QStringLiteral("notes différentes");
        if (commentaires != autre.commentaires)
            return QStringLiteral("commentaires différents");
        // The counts may be equal in this message: one object whose content changed reads "1 au
        // lieu de 1".
        if (objets != autre.objets)
            return QStringLiteral("objets différents (%1 au lieu de %2)").arg(autre.objets.size()).arg(objets.size());
        return {};
    }
};

// The pages: each column's characters and the start and place of each line.
struct MiseEnPage {
    // A line is known by the index it starts at and the top left corner of its fragment. Its
    // height is not kept, but a change of height shows in the place of the line below.
    struct Ligne {
        int debut = 0;
        QPointF place;
    };
    struct Colonne {
        Range caracteres;
        QList<Ligne> lignes;
        // Printed by texte() to help explain a difference; egale() does not compare them.
        QList<QRectF> exclusions;
    };
    QList<Colonne> colonnes;

    static MiseEnPage de(Paginateur &p)
    {
        // The pagination is brought to its end before anything is read, since the containers and
        // line fragments below are its result.
        p.terminer();
        LayoutManager &lm = p.layoutManager();
        MiseEnPage m;
        // Without a text storage the length is 0, and the line loop below does not run.
        const int longueur = lm.textStorage() ? lm.textStorage()->length() : 0;
        for (const std::shared_ptr<TextContainer> &c : lm.textContainers()) {
            Colonne colonne{lm.glyphRangeForTextContainer(c.get()), {}, c->exclusionRects()};
            for (int i = colonne.caracteres.location; i < colonne.caracteres.end() && i < longueur;) {
                Range ligne;
                const QRectF f = lm.lineFragmentRectForGlyphAtIndex(i, &ligne);
                colonne.lignes.append({i, f.topLeft()});
                // A range that does not move past i would repeat the same line forever; the walk
                // of this column stops there, with the line already recorded.
                if (ligne.end() <= i)
                    break;
                i = ligne.end();
            }
            m.colonnes.append(colonne);
        }
        return m;
    }
    // The same columns and lines, placed alike within a twentieth of a point (the order of the
    // sums may differ in the last bits).
    bool egale(const MiseEnPage &o) const
    {
        if (colonnes.size() != o.colonnes.size())
            return false;
        for (qsizetype k = 0; k < colonnes.size(); ++k) {
            const Colonne &a = colonnes.at(k), &b = o.colonnes.at(k);
            // Ranges and line counts must match exactly, which also makes the index j valid in
            // both lists below.
            if (a.caracteres != b.caracteres || a.lignes.size() != b.lignes.size())
                return false;
            for (qsizetype j = 0; j < a.lignes.size(); ++j) {
                const Ligne &x = a.lignes.at(j), &y = b.lignes.at(j);
                // The start of a line is compared exactly and its place with the tolerance: tops
                // at 100.00 and 100.04 are alike, 100.00 and 100.06 are not.
                if (x.debut != y.debut || std::abs(x.place.x() - y.place.x()) > 0.05 || std::abs(x.place.y() - y.place.y()) > 0.05)
                    return false;
            }
        }
        return true;
    }
    QString texte() const
    {
        QString s;
        for (const Colonne &c : colonnes) {
            s += QStringLiteral("[%1+%2]").arg(c.caracteres.location).arg(c.caracteres.length);
            for (const QRectF &e : c.exclusions)
                s += QStringLiteral(" X(%1,%2 %3x%4)").arg(e.x()).arg(e.y()).arg(e.width()).arg(e.height());
            for (const Ligne &l : c.lignes)
                s += QStringLiteral(" %1@%2,%3").arg(l.debut).arg(l.place.x(), 0, 'f', 3).arg(l.place.y(), 0, 'f', 3);
            s += QLatin1Char('\n');
        }
        return s;
    }
};

// What a .docx keeps of the body and the page model, in a form that compares.
struct Contenu {
    QString texte;
    QStringList styles;    // the style of each paragraph
    QStringList listes;    // each paragraph's marker, "-" outside a list
    QStringList notes;     // the notes' words, by number
    QStringList commentaires;

    // Takes the body, notes and comments apart from any document type, so that the same reduction
    // serves the document saved and the one read back. Whatever a file may change without loss has
    // to be evened out here, on both sides alike.
    static Contenu de(const AttributedString &t, const QMap<int, AttributedString> &notes,
                      const QMap<int, Commentaire> &commentaires)
    {
        Contenu c;
        c.texte = t.string();
        // Note calls by place, not number: deleting a call renumbers the others only at the next
        // note command, a file numbers them afresh.
        QList<Range> appelsPlaces;
        t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            if (v.isValid())
                appelsPlaces.append(r);
        });
        // Replaces from the last call to the first, because a call of two digits shrinks to one
        // character and would shift the ranges after it. With calls at 5+1 and 10+2, doing 10
        // first leaves 5 where it was found.
        for (auto it = appelsPlaces.crbegin(); it != appelsPlaces.crend(); ++it)
            c.texte.replace(it->location, it->length, QStringLiteral("#"));
        // A file ends its last paragraph: a text without a final break reads back with one.
        // The empty text is one empty paragraph of body text, which a file holds as none or
        // as one (the paragraph a floating object is anchored in): both are that paragraph.
        if (c.texte.isEmpty()) {
            // The paragraph walk below adds nothing for an empty text, so the style and marker of
            // its one paragraph are supplied here. A file read back as a single line feed in body
            // style then gives the same three values.
            c.texte = QStringLiteral("\n");
            c.styles.append(StyleParagraphe(StyleParagraphe::corps).rawValue());
            c.listes.append(QStringLiteral("-"));
        } else if (!AttributedString::isParagraphSeparator(c.texte.back())) {
            // "abc" becomes "abc\n", and "abc\n" stays as it is. This touches the compared string
            // and not t, whose ranges are still used below.
            c.texte += QLatin1Char('\n');
        }
        t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
            // An empty range has no first character to read attributes from.
            if (p.length == 0)
                return;
            const QString id = t.attribute(AttributsVL::styleParagraphe(), p.location).toString();
            // A paragraph with no style identifier counts as body text, so that it equals one that
            // names the body style outright.
            c.styles.append(id.isEmpty() ? StyleParagraphe(StyleParagraphe::corps).rawValue() : id);
            const AttributeValue v = t.attribute(Attr::ParagraphStyle, p.location);
            // The marker is compared as the text shown at the head of the paragraph, so a list
            // that restarts or changes its numbers on the way through the file is noticed. A list
            // paragraph whose marker has no length gives an empty entry, which differs from the
            // "-" of a paragraph outside a list.
            const bool liste = v.isParagraphStyle() && !v.paragraphStyle().textLists.isEmpty();
            const int m = longueurMarque(t, p);
            c.listes.append(liste ? t.substring(Range(p.location, m)) : QStringLiteral("-"));
        });
        // Notes and comments whose call or mark is in the text: the others (their call deleted,
        // kept for an undo) are not part of the document a file holds.
        QSet<qint64> appels, marques;
        t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
            if (v.isValid())
                appels.insert(v.toInt());
        });
        t.enumerateAttribute(AttributsVL::commentaire(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
            if (v.isValid())
                marques.insert(v.toInt());
        });
        // The map is walked in the order of its keys, and the keys themselves are not compared:
        // notes 1 and 3 here and 1 and 2 in the file agree when their words agree in that order.
        for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
            if (!appels.contains(it.key()))
                continue;
            QString n = it.value().string();
            int i = 0;
            // Drops the number a note's text begins with, then the space around the rest: "12 Voir
            // page" gives "Voir page". The number may change through the file, the words may not.
            while (i < n.size() && n.at(i).isDigit())
                ++i;
            c.notes.append(n.mid(i).trimmed());
        }
        // Just the words are kept for comparison; the id serves to find out whether the comment
        // still has its mark in the text.
        for (const Commentaire &k : commentaires) {
            if (marques.contains(k.id))
                c.commentaires.append(k.texte);
        }
        return c;
    }
    QString difference(const Contenu &lu) const
    {
        // The text comes first because a lost or added paragraph break would also shift the lists
        // of styles and markers, and the text shows the cause more directly. Called on the saved
        // content, with the content read back as lu.
        if (texte != lu.texte)
            return QStringLiteral("texte relu « %1 » au lieu de « %2 »").arg(lu.texte, texte);
        if (styles != lu.styles)
            return QStringLiteral("styles relus %1 au lieu de %2").arg(lu.styles.join(u','), styles.join(u','));
        if (listes != lu.listes)
            return QStringLiteral("listes relues %1 au lieu de %2").arg(lu.listes.join(u'|'), listes.join(u'|'));
        if (notes != lu.notes)
            return QStringLiteral("notes relues %1 au lieu de %2").arg(lu.notes.join(u'|'), notes.join(u'|'));
        if (commentaires != lu.commentaires)
            return QStringLiteral("commentaires relus %1 au lieu de %2").arg(lu.commentaires.join(u'|'), commentaires.join(u'|'));
        return {};
    }
};

// The invariants of a live document; empty when they hold.
QString invariants(const Manuscrit &m)
{
    // The checks run one after the other and the first failure is returned, so a fault reported by
    // a later check means that the earlier ones held.
    const TextStorage &t = m.texte();
    const QString &s = t.string();
    QString faute;
    // A run of the marker attribute must start its paragraph and be exactly as long as the marker
    // measured there. For a paragraph at 40 with a marker of 3 characters, 40+3 passes, while 43+2
    // or 40+5 fails. Setting fin stops the walk at the first fault.
    t.enumerateAttribute(AttributsVL::marqueListe(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &fin) {
        if (!v.toBool())
            return;
        const Range p = t.paragraphRange(Range(r.location, 0));
        if (p.location != r.location || longueurMarque(t, p) != r.length) {
            faute = QStringLiteral("marque de liste hors du début de son paragraphe (%1+%2)").arg(r.location).arg(r.length);
            fin = true;
        }
    });
    if (!faute.isEmpty())
        return faute;
    // Checked one way: a call needs its note, but a note without a call is allowed, as it is kept
    // for an undo. Contenu::de leaves such notes out of the comparison with the file.
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &fin) {
        if (v.isValid() && !m.notes().contains(int(v.toInt()))) {
            faute = QStringLiteral("appel de note %1 sans note (%2)").arg(v.toInt()).arg(r.location);
            fin = true;
        }
    });
    if (!faute.isEmpty())
        return faute;
    // Same rule as for notes: a mark needs its comment, while a comment whose mark was deleted may
    // remain.
    t.enumerateAttribute(AttributsVL::commentaire(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &fin) {
        if (v.isValid() && !m.commentaires().contains(int(v.toInt()))) {
            faute = QStringLiteral("commentaire %1 sans fiche (%2)").arg(v.toInt()).arg(r.location);
            fin = true;
        }
    });
    if (!faute.isEmpty())
        return faute;
    // The placeholder character means nothing without its attachment attribute, and an edit that
    // copies or rewrites plain characters could part the two.
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QChar(AttachmentCharacter) && !t.attribute(Attr::Attachment, i).isAttachment())
            return QStringLiteral("caractère d'image sans image (%1)").arg(i);
    }
    // A paragraph lies in one cell (or in none): its break is in the cell of its first character.
    for (int i = 0; i < t.length();) {
        const Range p = t.paragraphRange(Range(i, 0));
        // A paragraph of one character is its own first and last, so it needs no check. Outside a
        // table both sides give the same absence of a cell.
        if (p.length > 1 && Tableaux::blocCase(t, p.location) != Tableaux::blocCase(t, p.end() - 1))
            return QStringLiteral("paragraphe en %1 sur deux cases").arg(p.location);
        // Moves on by at least one character, so the loop ends even if a paragraph range came back
        // empty.
        i = std::max(i + 1, p.end());
    }
    // Every table's grid is covered by its cells, each place once: no row short of the grid
    // (a file would fill the gap with a cell of its own).
    for (int i = 0; i < t.length();) {
        // Gives the table found at i, if there is one; otherwise the walk goes on to the next
        // paragraph.
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(t, i);
        if (!lu) {
            i = std::max(i + 1, t.paragraphRange(Range(i, 0)).end());
            continue;
        }
        // Jumps past the whole table, so that it is examined once and not again from its other
        // paragraphs.
        i = std::max(i + 1, lu->plage.end());
        // The grid is as wide as the declared number of columns or the furthest cell edge,
        // whichever is greater. With 2 declared columns and a cell at column 2 of width 1, the
        // width is 3, and a row that stops after 2 cells is reported as short.
        int colonnes = lu->table->numberOfColumns();
        for (const Tableaux::Case &c : lu->cases)
            colonnes = std::max(colonnes, c.colonne + c.largeur);
        // One counter per place, row after row: place (j, k) is at j * colonnes + k. With 3
        // columns, place (1, 2) is counter 5, and 5 / 3 and 5 % 3 give back 1 and 2 for the
        // message.
        QList<int> couvertes(qsizetype(lu->lignes) * colonnes, 0);
        // Each cell adds one to the places it spans. The part of a cell that reaches below the
        // last row, or lies at a negative row or column, is not counted, which keeps the index
        // inside the list.
        for (const Tableaux::Case &c : lu->cases)
            for (int j = c.ligne; j < c.ligne + c.hauteur && j < lu->lignes; ++j)
                for (int k = c.colonne; k < c.colonne + c.largeur; ++k)
                    if (j >= 0 && k >= 0)
                        ++couvertes[qsizetype(j) * colonnes + k];
        // A count of 0 is a hole and 2 or more an overlap. In a table of 2 rows and 2 columns
        // whose second row holds one cell of width 1, the counters are 1, 1, 1, 0, and the message
        // names place (1, 1), counted from zero.
        for (qsizetype p = 0; p < couvertes.size(); ++p)
            if (couvertes.at(p) != 1)
                return QStringLiteral("tableau en %1 : la place (%2, %3) %4")
                    .arg(lu->plage.location)
                    .arg(p / colonnes)
                    .arg(p % colonnes)
                    .arg(couvertes.at(p) == 0 ? QStringLiteral("sans case") : QStringLiteral("sous plusieurs cases"));
    }
    return {};
}

// Draws the picture in memory, so that a session needs no image file from outside; the constructor
// writes it to the session's folder for the insert command to load.
QByteArray pngDeTest()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// One session: an editor on screen, driven by seeded actions.
class Session {
public:
    // The seed feeds the one generator that the settings, the starting document and the actions
    // draw from, in that order. Adding, removing or moving a draw therefore changes the session
    // that a given seed produces.
    Session(quint64 graine, const QString &dossier, bool documentsRecus = false)
        : m_hasard(graine), m_recus(documentsRecus), m_defaults(dossier + QStringLiteral("/reglages.json")),
          m_reglages(m_defaults, environnement()), m_image(dossier + QStringLiteral("/image.png"))
    {
        QFile f(m_image);
        if (f.open(QIODevice::WriteOnly))
            f.write(pngDeTest());
        // The first draw of the session: French typography is on for about half of the seeds, so
        // typing is tried with and without it.
        m_reglages.setTypographieFrancaise(m_hasard.bounded(2) == 0);
        m_editeur = std::make_unique<Editeur>(documentDepart(), m_reglages, m_defaults);
        // Attached before the first action, so that the whole session can be undone down to the
        // starting document.
        m_editeur->manuscrit()->setAnnulation(&m_annulation);
        m_editeur->paginateur()->terminer();
        m_vue = std::make_unique<VuePages>(m_editeur.get());
        m_vue->resize(900, 700);
        m_vue->show();
        QApplication::setActiveWindow(m_vue.get());
        // Waits for the view to finish setting itself up, for 20 seconds at most, then goes on
        // either way. The pages must be in place before keys are sent to them.
        QDeadlineTimer limite(20000);
        while (!m_vue->miseEnPlaceFaite() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tourner();
        // Puts the caret at the start of the text, so that a first action made of keys has
        // somewhere to go.
        placer(Range(0, 0));
    }
    ~Session()
    {
        // The view holds a plain pointer to the editor, so it has to go first.
        m_vue.reset();
        m_editeur.reset();
    }

    Editeur &editeur() { return *m_editeur; }
    Manuscrit &manuscrit() { return *m_editeur->manuscrit(); }
    UndoManager &annulation() { return m_annulation; }
    Reglages &reglages() { return m_reglages; }
    UserDefaults &defaults() { return m_defaults; }
    const QStringList &actions() const { return m_actions; }

    // Plays one action and adds exactly one entry to m_actions, which lets callers number actions
    // by their calls. A number from 0 to 99 is drawn and the width of each band is its share in
    // percent: below 22 is typing, 22 to 29 Return, so 25 presses Return. Branches that find
    // nothing to work on call agir() again before noting anything.
    void agir()
    {
        // On a received document, one action in eight is one of what people do to its headings.
        if (m_recus && m_hasard.bounded(8) == 0) {
            // m_recus is tested before the draw, so a session on its own texts takes no number
            // here and its sequence does not depend on this branch.
            agirSurLesTitres();
            tourner();
            return;
        }
        const int n = int(m_hasard.bounded(100));
        Editeur &e = *m_editeur;
        const int longueur = manuscrit().texte().length();
        if (n < 22) {
            // The word is typed key by key, as a person would, and followed by a space half the
            // time, so words also run together.
            static const char *const mots[] = {"pain", "Lait", "et", "une", "Phrase", "du", "mot", "ici"};
            const char *mot = mots[m_hasard.bounded(8)];
            noter(QStringLiteral("taper %1").arg(QLatin1String(mot)));
            for (const char *c = mot; *c; ++c)
                touche(*c);
            if (m_hasard.bounded(2))
                touche(' ');
        } else if (n < 30) {
            noter(QStringLiteral("Entrée"));
            cle(Qt::Key_Return);
        } else if (n < 37) {
            noter(QStringLiteral("Retour arrière"));
            cle(Qt::Key_Backspace);
        } else if (n < 40) {
            noter(QStringLiteral("Suppr"));
            cle(Qt::Key_Delete);
        } else if (n < 44) {
            // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still
            // set; both are sent.
            const bool arriere = m_hasard.bounded(3) == 0;
            noter(arriere ? QStringLiteral("Maj+Tab") : QStringLiteral("Tab"));
            cle(arriere ? Qt::Key_Backtab : Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (n < 50) {
            static const Qt::Key fleches[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            const Qt::Key k = fleches[m_hasard.bounded(6)];
            // One time in three Shift is held, which extends the selection instead of moving the
            // caret.
            const bool maj = m_hasard.bounded(3) == 0;
            noter(QStringLiteral("flèche %1%2").arg(int(k), 0, 16).arg(maj ? QStringLiteral(" Maj") : QString()));
            cle(k, maj ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (n < 60) {
            // The bound is the length plus one, so the place after the last character can be drawn
            // too. Half the time b repeats a and gives a bare caret; otherwise the two are put in
            // order: 7 and 3 become 3+4.
            const int a = int(m_hasard.bounded(longueur + 1));
            const int b = m_hasard.bounded(2) ? a : int(m_hasard.bounded(longueur + 1));
            const Range r = Range::fromBounds(std::min(a, b), std::max(a, b));
            noter(QStringLiteral("sélection %1+%2").arg(r.location).arg(r.length));
            placer(r);
        } else if (n < 64) {
            const bool numerotee = m_hasard.bounded(2);
            noter(numerotee ? QStringLiteral("liste numérotée") : QStringLiteral("liste à puces"));
            e.basculerListe(numerotee);
        } else if (n < 67) {
            const QList<StyleParagraphe> styles = StyleParagraphe::allCases();
            const StyleParagraphe s = styles.at(qsizetype(m_hasard.bounded(quint32(styles.size()))));
            noter(QStringLiteral("style %1").arg(s.rawValue()));
            e.appliquerStyle(s.rawValue(), Range(), true);
        } else if (n < 69) {
            noter(QStringLiteral("gras"));
            e.basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, e.gras());
        } else if (n < 71) {
            const int l = 1 + int(m_hasard.bounded(3)), c = 1 + int(m_hasard.bounded(3));
            noter(QStringLiteral("tableau %1x%2").arg(l).arg(c));
            e.insererTableau(l, c);
        } else if (n < 74) {
            // Outside a table there is nothing to modify: another action is drawn instead, and the
            // recursive call has already run the events that follow it.
            if (!e.dansTableau())
                return agir();
            const auto op = Tableaux::Operation(m_hasard.bounded(6));
            noter(QStringLiteral("tableau opération %1").arg(int(op)));
            e.modifierTableau(op);
        } else if (n < 77) {
            noter(QStringLiteral("note"));
            // The action was noted just before, so the size is its own number: a note inserted as
            // the third action reads "Note 3.". The words stay distinct within a session and lead
            // back to the action in the report.
            e.insererNote(QStringLiteral("Note %1.").arg(m_actions.size()));
        } else if (n < 79) {
            noter(QStringLiteral("commentaire"));
            e.ajouterCommentaire(QStringLiteral("Avis %1").arg(m_actions.size()));
        } else if (n < 80) {
            noter(QStringLiteral("lien"));
            e.appliquerLien(QStringLiteral("site"), QStringLiteral("https://exemple.fr/%1").arg(m_actions.size()));
        } else if (n < 81) {
            noter(QStringLiteral("table des matières"));
            e.insererTableDesMatieres();
        } else if (n < 83) {
            noter(QStringLiteral("image"));
            e.insererImageDansLeTexte(QUrl::fromLocalFile(m_image));
        } else if (n < 84) {
            noter(QStringLiteral("zone de texte"));
            e.insererZoneDeTexte();
        } else if (n < 88) {
            noter(e.suiviModifications() ? QStringLiteral("suivi arrêté") : QStringLiteral("suivi"));
            e.setSuiviModifications(!e.suiviModifications());
        } else if (n < 92) {
            const bool accepter = m_hasard.bounded(2);
            const bool tout = m_hasard.bounded(2);
            noter(QStringLiteral("%1%2").arg(accepter ? QStringLiteral("accepter") : QStringLiteral("refuser"),
                                             tout ? QStringLiteral(" tout") : QString()));
            // Without an active text zone an empty range is passed; the draw of tout decides
            // whether the command is asked for the whole document.
            const ZoneTexte *z = e.zoneActive();
            e.accepterOuRefuserModifications(accepter, z ? z->selectedRange() : Range(), tout);
        } else if (n < 96) {
            // Noted even when there is nothing to undo, so the numbering of actions holds.
            noter(QStringLiteral("annuler"));
            if (m_annulation.canUndo())
                m_annulation.undo();
        } else {
            noter(QStringLiteral("rétablir"));
            if (m_annulation.canRedo())
                m_annulation.redo();
        }
        tourner();
        // A command may leave an object selected: the next keys go to the page again.
        if (m_hasard.bounded(4) == 0 && e.objetSelectionne())
            placer(Range(0, 0));
    }

private:
    // The heading commands: a heading style (the document's own numbered ones among them), the
    // table of contents, Ctrl+End and a numbered or bulleted list, Return at the end of or inside
    // a heading.
    void agirSurLesTitres()
    {
        Editeur &e = *m_editeur;
        const TextStorage &t = manuscrit().texte();
        // Five draws for four branches: 3 and 4 share the last one, which reads k again to choose
        // between the end of a heading and a place inside it.
        const int k = int(m_hasard.bounded(5));
        if (k == 0) {
            // Style identifiers as the received document writes them, which the ordinary style
            // action, limited to StyleParagraphe::allCases(), is not written to seek out.
            static const char *const styles[] = {"Heading1", "Heading2", "Heading3", "Normal", "ListParagraph"};
            const QString id = QString::fromLatin1(styles[m_hasard.bounded(5)]);
            noter(QStringLiteral("style du document %1").arg(id));
            e.appliquerStyle(id, Range(), true);
        } else if (k == 1) {
            noter(QStringLiteral("table des matières"));
            e.insererTableDesMatieres();
        } else if (k == 2) {
            const bool numerotee = m_hasard.bounded(2);
            noter(numerotee ? QStringLiteral("Ctrl+Fin, liste numérotée") : QStringLiteral("Ctrl+Fin, liste à puces"));
            cle(Qt::Key_End, Qt::ControlModifier);
            e.basculerListe(numerotee);
        } else {
            // The end, or a place inside the text, of a heading (a paragraph of a Heading style).
            QList<Range> titres;
            // The headings are gathered first and one is drawn afterwards. A length above 1 leaves
            // out a heading made of nothing but its paragraph break.
            t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
                if (p.length > 1 && t.attribute(AttributsVL::styleParagraphe(), p.location).toString().startsWith(QLatin1String("Heading")))
                    titres.append(p);
            });
            if (titres.isEmpty())
                return agir();
            const Range p = titres.at(qsizetype(m_hasard.bounded(quint32(titres.size()))));
            // The caret must fall in the words, after the marker and before the break. For a
            // paragraph 20+10 with a marker of 3 characters and a final break, debutTexte is 23
            // and fin 29: the end is 29, and a place inside is drawn from 23 to 28.
            const int debutTexte = p.location + longueurMarque(t, p);
            const int fin = p.end() - (AttributedString::isParagraphSeparator(t.characterAt(p.end() - 1)) ? 1 : 0);
            // When the marker takes up the whole heading the difference is 0; the minimum of 1
            // keeps the bound valid and the caret lands on debutTexte.
            const int caret = k == 3 ? fin : debutTexte + int(m_hasard.bounded(quint32(std::max(1, fin - debutTexte))));
            noter(QStringLiteral("Entrée dans un titre à %1").arg(caret));
            placer(Range(caret, 0));
            cle(Qt::Key_Return);
            // Half the time text is typed right after the break, to try the paragraph that Return
            // has just made as well as leaving it empty.
            if (m_hasard.bounded(2))
                for (const char c : {'S', 'u', 'i', 't', 'e'})
                    touche(c);
        }
    }

    // Fixed language and author name, so that a seed does not give another session on a machine
    // set up differently.
    static Reglages::Environnement environnement()
    {
        Reglages::Environnement e;
        e.languesPreferees = {QStringLiteral("fr-FR")};
        e.nomComplet = QStringLiteral("Anne Testeuse");
        return e;
    }

    // Takes its draws from m_hasard and is called once, from the constructor, after the typography
    // draw.
    DocumentTexte documentDepart()
    {
        if (m_recus) {
            // A received document with numbered headings, in one of the forms other programs
            // write it.
            const auto forme = DocumentsNumerotes::Forme(m_hasard.bounded(quint32(DocumentsNumerotes::Formes)));
            return LecteurDocx::lireOctets(DocumentsNumerotes::paquet(forme));
        }
        static const char *const paragraphes[] = {"Un premier paragraphe.", "Deux mots", "Acheter du pain et du lait.",
                                                  "Titre du rapport", ""};
        const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
        MutableAttributedString m;
        // One to four paragraphs drawn with repetition, the fourth text in the heading style and
        // the fifth empty. Each ends with a line feed, so the starting text ends with one too.
        const int n = 1 + int(m_hasard.bounded(4));
        for (int i = 0; i < n; ++i) {
            const int k = int(m_hasard.bounded(5));
            const Attributes a = k == 3 ? StyleParagraphe(StyleParagraphe::titre1).attributs() : corps;
            m.append(QString::fromUtf8(paragraphes[k]) + QLatin1Char('\n'), a);
        }
        DocumentTexte d;
        d.corps = m.copy();
        return d;
    }

    // Keys are sent straight to the scroll view of the pages, whatever widget has the focus.
    QWidget *cible() const { return static_cast<QWidget *>(m_vue->defilement()); }
    void touche(char c)
    {
        // Events are processed after each key, so that the next one meets the text and caret this
        // one left.
        QTest::keyClick(cible(), c);
        QCoreApplication::processEvents();
    }
    void cle(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(cible(), k, m);
        QCoreApplication::processEvents();
    }
    // Sets the selection as a click would, in the zone that holds its first character. The range
    // is first brought inside the text: with 10 characters, 8+5 becomes 8+2 and 15+3 becomes 10+0.
    void placer(Range r)
    {
        const int longueur = manuscrit().texte().length();
        const int debut = std::clamp(r.location, 0, longueur);
        r = Range(debut, std::clamp(r.length, 0, longueur - debut));
        // Where no zone holds that character the active one is used, and with neither the
        // selection is left alone.
        ZoneTexte *z = m_editeur->feuilles()->zoneDuCaractere(r.location);
        if (!z)
            z = m_editeur->zoneActive();
        if (!z)
            return;
        // An object left selected would receive the keys that follow, so it is released before the
        // text zone takes the focus.
        m_editeur->setObjetSelectionne(std::nullopt);
        z->makeFirstResponder();
        z->setSelectedRange(r);
        // Ends the current run of typing, so that what is typed at the new place is an undo step
        // apart from what came before.
        z->breakUndoCoalescing();
        m_editeur->actualiserEtat();
    }
    void noter(const QString &action) { m_actions.append(action); }

    // The order of the members matters. m_reglages is built from m_defaults, and the undo manager,
    // the settings and their store come before the editor that uses them, so they are built
    // earlier and destroyed later.
    QRandomGenerator64 m_hasard;
    bool m_recus = false;
    UserDefaults m_defaults;
    Reglages m_reglages;
    QString m_image;
    UndoManager m_annulation;
    std::unique_ptr<Editeur> m_editeur;
    std::unique_ptr<VuePages> m_vue;
    QStringList m_actions;
};

}  // namespace

// Plays one session and returns an empty string, or a report of its first fault. The document is
// checked after each action; at the end it is saved and read back, its layout is compared with a
// fresh one, and the session is undone and redone. Undoing comes last because it changes the
// document the other checks read. Once a fault is found, the later stages are skipped.
QString sequence(quint64 graine, int pas, bool documentsRecus)
{
    // Declared before the session, so the folder outlives the editor that has its settings and
    // image in it.
    QTemporaryDir dossier;
    Session s(graine, dossier.path(), documentsRecus);
    Manuscrit &m = s.manuscrit();
    // Taken before the first action: this is the state that undoing everything must give back.
    const Etat premier = Etat::de(m);
    QString faute;
    const bool trace = qEnvironmentVariableIsSet("VELMORA_TRACE_EDITION");
    for (int i = 0; i < pas && faute.isEmpty(); ++i) {
        s.agir();
        if (qEnvironmentVariableIsSet("VELMORA_ANNULER_CHAQUE") && faute.isEmpty()) {
            // After each action: everything undone and redone (slow; to find the action at fault).
            const Etat ici = Etat::de(m);
            UndoManager &um = s.annulation();
            int n = 0;
            // Counts the steps undone, because the redo loop below must replay that many and no
            // more. The limit of 10000 ends the loop if undoing kept offering further steps.
            for (; um.canUndo() && n < 10000; ++n) {
                um.undo();
                tourner();
            }
            if (const QString d = premier.difference(Etat::de(m)); !d.isEmpty())
                faute = QStringLiteral("action %1, tout annulé : %2").arg(i + 1).arg(d);
            for (int k = 0; um.canRedo() && k < n; ++k) {
                um.redo();
                tourner();
            }
            // The redo is compared even after a failed undo, but the fault found first is the one
            // kept.
            if (const QString d = ici.difference(Etat::de(m)); faute.isEmpty() && !d.isEmpty())
                faute = QStringLiteral("action %1, tout rétabli : %2").arg(i + 1).arg(d);
        }
        if (trace) {
            // Each paragraph in a cell ends with [table:row,column] (tables numbered in order of appearance).
            QString t;
            QList<const TextTable *> tables;
            const AttributedString &texte = m.texte();
            // Prints the whole text on one row, with paragraph ends and tabs as visible signs, so
            // that successive actions can be compared by eye.
            for (int p = 0; p < texte.length();) {
                const Range r = texte.paragraphRange(Range(p, 0));
                QString para = texte.string().mid(r.location, r.length);
                if (para.endsWith(QLatin1Char('\n')))
                    para.chop(1);
                t += para;
                const AttributeValue v = texte.attribute(Attr::ParagraphStyle, r.location);
                if (v.isParagraphStyle() && !v.paragraphStyle().textBlocks.isEmpty()) {
                    if (auto *c = dynamic_cast<const TextTableBlock *>(v.paragraphStyle().textBlocks.constLast().get())) {
                        // Tables are told apart by address within this one row, so a number may
                        // stand for another table in the row of the next action.
                        if (!tables.contains(c->table().get()))
                            tables.append(c->table().get());
                        t += QStringLiteral("[%1:%2,%3]").arg(tables.indexOf(c->table().get())).arg(c->startingRow()).arg(c->startingColumn());
                    }
                }
                t += QStringLiteral("¶");
                p = std::max(r.location + r.length, p + 1);
            }
            t.replace(QLatin1Char('\t'), QStringLiteral("→"));
            QString marques;
            m.texte().enumerateAttribute(AttributsVL::commentaire(), m.texte().fullRange(), 0,
                                         [&](const AttributeValue &v, Range r, bool &) {
                                             // A mark on comment 1 covering 3 characters from 5 is
                                             // written " c1@5+3".
                                             if (v.isValid())
                                                 marques += QStringLiteral(" c%1@%2+%3").arg(v.toInt()).arg(r.location).arg(r.length);
                                         });
            // Tracked insertions (+) and deletions (-), and the selection.
            for (const auto &[cle, signe] : {std::pair{AttributsVL::insertion(), u'+'}, std::pair{AttributsVL::suppression(), u'-'}}) {
                m.texte().enumerateAttribute(cle, m.texte().fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
                    if (v.isValid())
                        marques += QStringLiteral(" %1%2+%3").arg(QChar(signe)).arg(r.location).arg(r.length);
                });
            }
            if (const ZoneTexte *z = s.editeur().zoneActive())
                marques += QStringLiteral(" sel %1+%2").arg(z->selectedRange().location).arg(z->selectedRange().length);
            std::fprintf(stderr, "%2d %-28s %s%s\n", i + 1, qPrintable(s.actions().constLast()), qPrintable(t), qPrintable(marques));
        }
        if (const QString f = invariants(m); !f.isEmpty())
            faute = QStringLiteral("après l'action %1 : %2").arg(i + 1).arg(f);
    }
    tourner();
    // Taken before the undoing at the end: this is the state that redoing must give back.
    const Etat dernier = Etat::de(m);
    // The same document goes to the writer and to the fresh editor further down, so both checks
    // speak of the same state.
    const DocumentTexte document = s.editeur().documentTexte();

    if (faute.isEmpty()) {
        // An exception from the writer or the reader becomes a fault of this seed, with its
        // actions in the report, and the run can go on to the next seed.
        try {
            const QByteArray octets = EcrivainDocx::ecrire(document);
            // VELMORA_FICHIER_EDITION=<path> keeps the saved file of the sequence, to look into it.
            if (const QString chemin = qEnvironmentVariable("VELMORA_FICHIER_EDITION"); !chemin.isEmpty()) {
                QFile f(chemin);
                if (f.open(QIODevice::WriteOnly))
                    f.write(octets);
            }
            const DocumentTexte lu = LecteurDocx::lireOctets(octets);
            const QString d = Contenu::de(document.corps, document.notes, document.commentaires)
                                  .difference(Contenu::de(lu.corps, lu.notes, lu.commentaires));
            if (!d.isEmpty())
                faute = QStringLiteral("enregistré puis relu : %1").arg(d);
        } catch (const std::exception &x) {
            faute = QStringLiteral("enregistré puis relu : exception %1").arg(QString::fromUtf8(x.what()));
        }
    }
    if (faute.isEmpty()) {
        // One layout was kept up to date edit after edit, the other is made at once from the
        // finished document with the same settings. They must agree, or some edit left a part of
        // the pages unrefreshed.
        const MiseEnPage suivie = MiseEnPage::de(*s.editeur().paginateur());
        Editeur frais(document, s.reglages(), s.defaults());
        // The caret at the end gives the empty line after a last line feed a place (a sheet of
        // its own when the last one is full): the fresh layout is asked for with the caret
        // where the session left it.
        if (const ZoneTexte *z = s.editeur().zoneActive())
            frais.paginateur()->setCurseurEnFin(z->selectedRange().end() >= m.texte().length());
        const MiseEnPage neuve = MiseEnPage::de(*frais.paginateur());
        // The report holds both layouts, the session's above the dashes and the fresh one below.
        if (!suivie.egale(neuve))
            faute = QStringLiteral("mise en page suivie différente d'une mise en page neuve :\n%1---\n%2")
                        .arg(suivie.texte(), neuve.texte());
    }
    if (faute.isEmpty()) {
        // The steps undone during the session stay undone: redoing everything redoes the steps
        // undone here, not those.
        UndoManager &um = s.annulation();
        int annules = 0;
        for (; um.canUndo() && annules < 10000; ++annules) {
            um.undo();
            tourner();
        }
        if (const QString d = premier.difference(Etat::de(m)); !d.isEmpty())
            faute = QStringLiteral("tout annulé : %1").arg(d);
        // Redoing is tried just when undoing gave the first state back; from a wrong state its
        // result would say nothing more.
        if (faute.isEmpty()) {
            for (int k = 0; um.canRedo() && k < annules; ++k) {
                um.redo();
                tourner();
            }
            if (const QString d = dernier.difference(Etat::de(m)); !d.isEmpty())
                faute = QStringLiteral("tout rétabli : %1").arg(d);
        }
    }
    if (faute.isEmpty())
        return {};
    // The strings go in through a single arg() call, which places them at once: a percent sign
    // followed by a digit inside the fault or the actions is not taken for a marker.
    return QStringLiteral("graine %1%2 : %3\n  actions : %4")
        .arg(QString::number(graine), documentsRecus ? QStringLiteral(" (documents reçus)") : QString(), faute,
             s.actions().join(QStringLiteral(" ; ")));
}

// Seeds follow one another from the one given: 100 with 3 sequences plays 100, 101 and 102. A
// fault names its seed, and sequence() with that seed, the same number of steps and the same kind
// of document plays it again.
Rapport executer(const Options &options)
{
    Rapport r;
    for (int k = 0; k < options.sequences; ++k) {
        // Asked before each sequence, so a run stops between two sessions and not within one.
        // r.sequences then counts those really played.
        if (options.continuer && !options.continuer())
            break;
        const quint64 graine = options.graine + quint64(k);
        const QString faute = sequence(graine, options.pas, options.documentsRecus);
        ++r.sequences;
        if (!faute.isEmpty())
            r.fautes.append(faute);
        // The journal hears of each sequence as it ends, good or not, while the report returned
        // keeps the faults.
        if (options.journal)
            options.journal(faute.isEmpty() ? QStringLiteral("graine %1 : bon").arg(graine) : faute);
    }
    return r;
}

}  // namespace EditionAleatoire
