// The commands on floating objects and inline images: what each creates or changes, its undo
// name, undone and redone exactly, what reaches the saved file; placing beside the caret; the
// size rules of pictures; tracked changes; refused text changes; pictures past the decoding limit.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/FinSection.h"
#include "app/layout/VueObjet.h"
#include "app/layout/VuePages.h"
#include "platform/text/ImageDecoding.h"
#include "platform/ui/PageScrollView.h"

#include <QApplication>
#include <QTest>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <zlib.h>

namespace {

QUrl fichier(const QTemporaryDir &dossier, const QString &nom, const QByteArray &octets)
{
    const QString chemin = dossier.filePath(nom);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(octets);
    return QUrl::fromLocalFile(chemin);
}

const QColor clair = QColor::fromRgbF(0.87f, 0.95f, 0.94f);
const QColor fonce = QColor::fromRgbF(0.07f, 0.24f, 0.24f);

// A body with one inline picture of the given display size at index 4.
DocumentTexte documentAvecImage(QSizeF taille = QSizeF(300, 200))
{
    MutableAttributedString corps(QStringLiteral("Une \uFFFC image.\n"), corpsDeTexte());
    corps.addAttribute(Attr::Attachment, TextAttachment::create(png(60, 40), QStringLiteral("public.png"), taille),
                       Range(4, 1));
    return documentDe(corps);
}

// Saved to a package and read back.
DocumentTexte relu(const Editeur &e)
{
    return LecteurDocx::lireOctets(EcrivainDocx::ecrire(e.documentTexte()));
}

}  // namespace

TEST_F(EditeurTest, EachNewObjectIsOneNamedStepUndoneRedoneAndSaved)
{
    struct Cas {
        const char *nom;
        std::function<void(Editeur &)> commande;
        QSizeF taille;
        ObjetFlottant::Habillage habillage;
        std::function<void(const ObjetFlottant::Contenu &)> verifier;
    };
    const QUrl image = fichier(dossier, QStringLiteral("petite.png"), png(100, 50));
    const auto forme = [](ObjetFlottant::Forme f, std::optional<QColor> fond, double epaisseur) {
        return [=](const ObjetFlottant::Contenu &c) {
            const auto *x = std::get_if<ObjetFlottant::ContenuForme>(&c);
            ASSERT_TRUE(x);
            EXPECT_EQ(x->forme, f);
            EXPECT_EQ(x->remplissage, fond);
            EXPECT_EQ(x->trait, std::optional<QColor>(fonce));
            EXPECT_DOUBLE_EQ(x->epaisseur, epaisseur);
        };
    };
    using F = ObjetFlottant::Forme;
    using H = ObjetFlottant::Habillage;
    const QList<Cas> cas{
        {"Zone de texte", [](Editeur &e) { e.insererZoneDeTexte(); }, QSizeF(200, 90), H::autour,
         [](const ObjetFlottant::Contenu &c) {
             const auto *x = std::get_if<ObjetFlottant::ContenuTexte>(&c);
             ASSERT_TRUE(x);
             EXPECT_EQ(x->texte.string(), QStringLiteral("Votre texte"));
             EXPECT_EQ(x->texte.attributes(0), corpsDeTexte());
             EXPECT_EQ(x->fond, std::optional<QColor>(clair));
             EXPECT_FALSE(x->bordure);
         }},
        {"Forme", [](Editeur &e) { e.insererForme(F::rectangle); }, QSizeF(140, 90), H::autour, forme(F::rectangle, clair, 1.5)},
        {"Forme", [](Editeur &e) { e.insererForme(F::rectangleArrondi); }, QSizeF(140, 90), H::autour,
         forme(F::rectangleArrondi, clair, 1.5)},
        {"Forme", [](Editeur &e) { e.insererForme(F::ellipse); }, QSizeF(140, 90), H::autour, forme(F::ellipse, clair, 1.5)},
        {"Forme", [](Editeur &e) { e.insererForme(F::ligne); }, QSizeF(160, 20), H::devant, forme(F::ligne, std::nullopt, 2)},
        {"Forme", [](Editeur &e) { e.insererForme(F::fleche); }, QSizeF(160, 20), H::devant, forme(F::fleche, std::nullopt, 2)},
        {"Image", [image](Editeur &e) { e.insererImageFlottante(image); }, QSizeF(100, 50), H::autour,
         [](const ObjetFlottant::Contenu &c) {
             const auto *x = std::get_if<ObjetFlottant::ContenuImage>(&c);
             ASSERT_TRUE(x);
             EXPECT_EQ(x->donnees, png(100, 50));  // the file's bytes as read
             EXPECT_EQ(x->recadrage, EdgeInsets());
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        annulation.removeAllActions();
        auto e = ouvrir(documentDe(QStringLiteral("Premier paragraphe.\nSecond paragraphe.\n")));
        Vues p = vuesDe(*e);
        e->zoneActive()->setSelectedRange(Range(3, 0));
        c.commande(*e);
        ASSERT_EQ(p.manuscrit.objets().size(), 1);
        const ObjetFlottant o = p.manuscrit.objets().first();
        EXPECT_EQ(o.ancre, 3);
        EXPECT_EQ(o.cadre.size(), c.taille);
        EXPECT_NEAR(o.cadre.x(), (595.3 - c.taille.width()) / 2, 1e-9);
        EXPECT_EQ(o.habillage, c.habillage);
        EXPECT_FALSE(o.depuisParagraphe);
        EXPECT_FALSE(o.depuisColonne);
        c.verifier(o.contenu);
        EXPECT_EQ(p.feuilles.objetSelectionne(), std::optional<QUuid>(o.id()));
        EXPECT_EQ(e->objetSelectionne(), std::optional<QUuid>(o.id()));
        EXPECT_EQ(e->objetActif(), std::optional<ObjetFlottant>(o));
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        EXPECT_EQ(annulation.undoCount(), 1);
        annulation.undo();
        EXPECT_TRUE(p.manuscrit.objets().isEmpty());
        EXPECT_EQ(annulation.redoActionName(), QString::fromUtf8(c.nom));
        annulation.redo();
        ASSERT_EQ(p.manuscrit.objets().size(), 1);
        EXPECT_EQ(p.manuscrit.objets().first(), o);

        // What the file keeps of it.
        const DocumentTexte d = relu(*e);
        ASSERT_EQ(d.objets.size(), 1);
        EXPECT_EQ(d.objets.first().contenu.index(), o.contenu.index());
        EXPECT_EQ(d.objets.first().habillage, o.habillage);
        EXPECT_NEAR(d.objets.first().cadre.width(), c.taille.width(), 0.05);
        EXPECT_NEAR(d.objets.first().cadre.height(), c.taille.height(), 0.05);
    }
}

TEST_F(EditeurTest, NewObjectsArePlacedBelowTheCaretLineInsideTheMargins)
{
    // On the first line of the A4 page: centred, 6 pt below the line.
    auto e = ouvrir(documentDe(QStringLiteral("Une ligne.\n")));
    e->zoneActive()->setSelectedRange(Range(2, 0));
    Vues p = vuesDe(*e);
    const double basLigne = p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(2).bottom();
    const Editeur::Emplacement ici = e->positionPresDuCurseur(200, 90);
    EXPECT_EQ(ici.ancre, 2);
    EXPECT_NEAR(ici.cadre.x(), 197.65, 1e-9);
    EXPECT_NEAR(ici.cadre.y(), 72 + basLigne + 6, 1e-9);
    EXPECT_EQ(ici.cadre.size(), QSizeF(200, 90));

    // Near the bottom of a page: pushed up so that its bottom stays on the bottom margin.
    DocumentTexte bas = documentDe(paragraphesDeTexte(6, 12));
    bas.format = FormatPage(QSizeF(595.3, 300), EdgeInsets(72, 72, 72, 72), 36, 36);
    auto court = ouvrir(bas);
    court->zoneActive()->setSelectedRange(Range(court->manuscrit()->texte().length() - 2, 0));
    const Editeur::Emplacement enBas = court->positionPresDuCurseur(140, 90);
    EXPECT_NEAR(enBas.cadre.bottom(), 300 - 72, 1e-9);

    // On a page too small for it: at the top margin.
    DocumentTexte petit = documentDe(QStringLiteral("Texte.\n"));
    petit.format = FormatPage(QSizeF(400, 150), EdgeInsets(72, 20, 72, 20), 36, 36);
    auto minuscule = ouvrir(petit);
    EXPECT_NEAR(minuscule->positionPresDuCurseur(200, 90).cadre.y(), 72, 1e-9);

    // Without text: the top margin + 40.
    auto vide = ouvrir(DocumentTexte());
    EXPECT_NEAR(vide->positionPresDuCurseur(200, 90).cadre.y(), 112, 1e-9);
}

TEST_F(EditeurTest, PicturesAreScaledDownNeverUp)
{
    const QUrl grande = fichier(dossier, QStringLiteral("grande.png"), png(4000, 3000));
    const QUrl petite = fichier(dossier, QStringLiteral("petite.png"), png(100, 50));

    // Floating: at most half the text width and 0.665 of its height.
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    e->insererImageFlottante(grande);
    ASSERT_EQ(e->manuscrit()->objets().size(), 1);
    EXPECT_EQ(e->manuscrit()->objets().last().cadre.size(), QSizeF(226, 169));
    e->insererImageFlottante(petite);
    ASSERT_EQ(e->manuscrit()->objets().size(), 2);
    EXPECT_EQ(e->manuscrit()->objets().last().cadre.size(), QSizeF(100, 50));

    // Inline, in two columns 36 pt apart: the column width.
    DocumentTexte deux = documentDe(QStringLiteral("Texte.\n"));
    deux.colonnes = 2;
    deux.ecartColonnes = 36;
    auto c = ouvrir(deux);
    TextStorage &t = c->manuscrit()->texte();
    ZoneTexte *z = c->zoneActive();
    z->setSelectedRange(Range(0, 0));
    z->setTypingAttributes(corpsDeTexte().with(Attr::ForegroundColor, QColor(Qt::red)));
    c->insererImageDansLeTexte(grande);
    ASSERT_EQ(t.string().at(0), QChar(AttachmentCharacter));
    const Attributes a = t.attributes(0);
    ASSERT_TRUE(a.value(Attr::Attachment).isAttachment());
    EXPECT_EQ(a.value(Attr::Attachment).attachment()->bounds, QSizeF(208, 156));
    // The picture carries its paragraph (layout and style id) and nothing else of the typing
    // attributes.
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(a.value(Attr::ParagraphStyle), corpsDeTexte().value(Attr::ParagraphStyle));
    EXPECT_EQ(a.value(AttributsVL::styleParagraphe()), corpsDeTexte().value(AttributsVL::styleParagraphe()));
    EXPECT_EQ(z->selectedRange(), Range(1, 0));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Image"));
    const AttributedString apres = t.copy();
    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Texte.\n"));
    annulation.redo();
    EXPECT_EQ(t.copy(), apres);
    z->setSelectedRange(Range(1, 0));
    c->insererImageDansLeTexte(petite);
    ASSERT_TRUE(t.attributes(1).value(Attr::Attachment).isAttachment());
    // 100 × 50 pixels at 96 dpi: 75 × 37.5 points, in whole points.
    EXPECT_EQ(t.attributes(1).value(Attr::Attachment).attachment()->bounds, QSizeF(75, 38));

    // Saved and read back, the picture keeps its size.
    const DocumentTexte d = relu(*c);
    ASSERT_TRUE(d.corps.attribute(Attr::Attachment, 0).isAttachment());
    EXPECT_NEAR(d.corps.attribute(Attr::Attachment, 0).attachment()->bounds.width(), 208, 0.05);
}

TEST_F(EditeurTest, UnreadableOrOversizedPicturesAddNothing)
{
    // A PNG header that claims 40 000 × 40 000 pixels: past the decoding limit.
    QByteArray enorme = png(8, 8);
    const auto ecrire32 = [&enorme](int position, quint32 v) {
        for (int i = 0; i < 4; ++i)
            enorme[position + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    ecrire32(16, 40000);
    ecrire32(20, 40000);
    // The header's checksum made right again, so that only its size refuses it.
    ecrire32(29, quint32(crc32(0, reinterpret_cast<const Bytef *>(enorme.constData() + 12), 17)));
    const QList<QUrl> mauvais{
        fichier(dossier, QStringLiteral("texte.png"), QByteArrayLiteral("pas une image")),
        fichier(dossier, QStringLiteral("vide.png"), QByteArray()),
        fichier(dossier, QStringLiteral("enorme.png"), enorme),
        QUrl::fromLocalFile(dossier.filePath(QStringLiteral("absent.png"))),
        QUrl(QStringLiteral("https://exemple.fr/image.png")),
    };
    ASSERT_TRUE(ImageDecoding::decode(png(8, 8)).size() == QSize(8, 8));
    for (const QUrl &url : mauvais) {
        SCOPED_TRACE(url.toString().toStdString());
        auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
        const quint64 decodages = ImageDecoding::decodeCount();
        e->insererImageFlottante(url);
        e->insererImageDansLeTexte(url);
        EXPECT_TRUE(e->manuscrit()->objets().isEmpty());
        EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Texte.\n"));
        EXPECT_EQ(annulation.undoCount(), 0);
        // Whatever the bytes, readable ones went through the one decoder.
        if (url.isLocalFile() && QFile::exists(url.toLocalFile()))
            EXPECT_GE(ImageDecoding::decodeCount(), decodages + 2);
        annulation.removeAllActions();
    }
}

TEST_F(EditeurTest, TheSelectedObjectIsChangedAsOneStepEachTime)
{
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    Vues p = vuesDe(*e);
    e->insererZoneDeTexte();
    e->insererForme(ObjetFlottant::Forme::ellipse);
    e->insererImageFlottante(fichier(dossier, QStringLiteral("i.png"), png(30, 20)));
    const QUuid zone = p.manuscrit.objets()[0].id(), forme = p.manuscrit.objets()[1].id(), image = p.manuscrit.objets()[2].id();
    annulation.removeAllActions();

    struct Cas {
        const char *nom;
        QUuid cible;
        std::function<void(Editeur &)> commande;
        std::function<void(ObjetFlottant &)> attendu;  // applied to the object before
    };
    using C = ObjetFlottant;
    const QColor rouge(Qt::red);
    const QList<Cas> cas{
        {"Habillage", forme, [](Editeur &e) { e.changerHabillage(QStringLiteral("Habillage"), C::Habillage::derriere); },
         [](C &o) { o.habillage = C::Habillage::derriere; }},
        {"Remplissage", zone, [&](Editeur &e) { e.changerRemplissage(QStringLiteral("Remplissage"), rouge); },
         [&](C &o) { std::get<C::ContenuTexte>(o.contenu).fond = rouge; }},
        {"Remplissage", forme, [](Editeur &e) { e.changerRemplissage(QStringLiteral("Remplissage"), std::nullopt); },
         [](C &o) { std::get<C::ContenuForme>(o.contenu).remplissage.reset(); }},
        {"Contour", zone, [&](Editeur &e) { e.changerContour(QStringLiteral("Contour"), rouge); },
         [&](C &o) { std::get<C::ContenuTexte>(o.contenu).bordure = rouge; }},
        {"Contour", forme, [&](Editeur &e) { e.changerContour(QStringLiteral("Contour"), rouge); },
         [&](C &o) { std::get<C::ContenuForme>(o.contenu).trait = rouge; }},  // the stroke width stays
        // A picture has neither fill nor outline: a step that changes nothing.
        {"Remplissage", image, [&](Editeur &e) { e.changerRemplissage(QStringLiteral("Remplissage"), rouge); },
         [](C &) {}},
        {"Contour", image, [&](Editeur &e) { e.changerContour(QStringLiteral("Contour"), rouge); }, [](C &) {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        p.feuilles.selectionnerObjet(c.cible);
        const QList<ObjetFlottant> avant = p.manuscrit.objets();
        QList<ObjetFlottant> attendu = avant;
        for (ObjetFlottant &o : attendu)
            if (o.id() == c.cible)
                c.attendu(o);
        c.commande(*e);
        EXPECT_EQ(p.manuscrit.objets(), attendu);
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        EXPECT_EQ(annulation.undoCount(), 1);
        annulation.undo();
        EXPECT_EQ(p.manuscrit.objets(), avant);
        annulation.redo();
        EXPECT_EQ(p.manuscrit.objets(), attendu);
        annulation.removeAllActions();
    }

    // What the inspector shows of the selection.
    p.feuilles.selectionnerObjet(zone);
    EXPECT_EQ(e->remplissageObjetActif(), std::optional<QColor>(rouge));
    EXPECT_EQ(e->contourObjetActif(), std::optional<QColor>(rouge));
    p.feuilles.selectionnerObjet(forme);
    EXPECT_EQ(e->remplissageObjetActif(), std::nullopt);
    EXPECT_EQ(e->contourObjetActif(), std::optional<QColor>(rouge));
    p.feuilles.selectionnerObjet(image);
    EXPECT_EQ(e->remplissageObjetActif(), std::nullopt);
    EXPECT_EQ(e->contourObjetActif(), std::nullopt);

    // Saved and read back: wrapping and colours of the file's objects.
    const DocumentTexte d = relu(*e);
    ASSERT_EQ(d.objets.size(), 3);
    EXPECT_EQ(d.objets[1].habillage, C::Habillage::derriere);
    EXPECT_EQ(std::get<C::ContenuTexte>(d.objets[0].contenu).fond->name(), rouge.name());
    EXPECT_FALSE(std::get<C::ContenuForme>(d.objets[1].contenu).remplissage);

    // Without a selected object, nothing and no step.
    p.feuilles.selectionnerObjet(std::nullopt);
    const QList<ObjetFlottant> avant = p.manuscrit.objets();
    e->changerHabillage(QStringLiteral("Habillage"), C::Habillage::devant);
    e->changerRemplissage(QStringLiteral("Remplissage"), rouge);
    e->changerContour(QStringLiteral("Contour"), rouge);
    e->changerOrdre(true);
    e->supprimerObjet();
    EXPECT_EQ(p.manuscrit.objets(), avant);
    EXPECT_EQ(annulation.undoCount(), 0);
    EXPECT_EQ(e->objetActif(), std::nullopt);
}

TEST_F(EditeurTest, StackingOrderAndDeletion)
{
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    Vues p = vuesDe(*e);
    e->insererForme(ObjetFlottant::Forme::rectangle);
    e->insererForme(ObjetFlottant::Forme::ellipse);
    e->insererForme(ObjetFlottant::Forme::ligne);
    const QList<ObjetFlottant> depart = p.manuscrit.objets();
    const QUuid a = depart[0].id(), b = depart[1].id(), c = depart[2].id();
    const auto ordre = [p] {
        QList<QUuid> ids;
        for (const ObjetFlottant &o : p.manuscrit.objets())
            ids.append(o.id());
        return ids;
    };
    annulation.removeAllActions();

    struct Cas {
        QUuid cible;
        bool devant;
        QList<QUuid> attendu;
    };
    const QList<Cas> cas{
        {a, true, {b, c, a}},
        {c, false, {c, a, b}},
        {b, true, {a, c, b}},
        {a, false, {a, b, c}},  // already at the back: one step all the same
    };
    for (const Cas &k : cas) {
        {
            Manuscrit::Silence commeOuvert(p.manuscrit);
            p.manuscrit.setObjets(depart);
        }
        p.feuilles.selectionnerObjet(k.cible);
        e->changerOrdre(k.devant);
        EXPECT_EQ(ordre(), k.attendu);
        EXPECT_EQ(p.feuilles.objetSelectionne(), std::optional<QUuid>(k.cible));
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Ordre"));
        annulation.undo();
        EXPECT_EQ(p.manuscrit.objets(), depart);
        annulation.redo();
        EXPECT_EQ(ordre(), k.attendu);
        annulation.removeAllActions();
    }

    // Deleting: nothing stays selected; undo puts the object back in its place in the list.
    {
        Manuscrit::Silence commeOuvert(p.manuscrit);
        p.manuscrit.setObjets(depart);
    }
    p.feuilles.selectionnerObjet(b);
    e->supprimerObjet();
    EXPECT_EQ(ordre(), (QList<QUuid>{a, c}));
    EXPECT_EQ(p.feuilles.objetSelectionne(), std::nullopt);
    EXPECT_EQ(e->objetSelectionne(), std::nullopt);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Supprimer l'objet"));
    annulation.undo();
    EXPECT_EQ(p.manuscrit.objets(), depart);
    annulation.redo();
    EXPECT_EQ(ordre(), (QList<QUuid>{a, c}));
    EXPECT_EQ(relu(*e).objets.size(), 2);
}

TEST_F(EditeurTest, InlinePictureResizedAndMadeFloating)
{
    // Resizing: half the text width, the aspect kept, the picture still selected.
    auto e = ouvrir(documentAvecImage());
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    const TextAttachmentPtr ancienne = t.attribute(Attr::Attachment, 4).attachment();
    const AttributedString avant = t.copy();
    z->setSelectedRange(Range(4, 1));
    EXPECT_TRUE(e->imageSelectionnee());
    e->redimensionnerImage(0.5);
    const TextAttachmentPtr nouvelle = t.attribute(Attr::Attachment, 4).attachment();
    ASSERT_TRUE(nouvelle);
    EXPECT_NE(nouvelle, ancienne);
    EXPECT_NEAR(nouvelle->bounds.width(), 225.65, 1e-9);
    EXPECT_NEAR(nouvelle->bounds.height(), 150.43, 0.005);
    EXPECT_EQ(nouvelle->contents, ancienne->contents);
    EXPECT_EQ(t.attributes(4).without(Attr::Attachment), avant.attributes(4).without(Attr::Attachment));
    EXPECT_EQ(z->selectedRange(), Range(4, 1));
    EXPECT_TRUE(e->imageSelectionnee());
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Taille de l'image"));
    const AttributedString apres = t.copy();
    annulation.undo();
    EXPECT_EQ(t.copy(), avant);
    annulation.redo();
    EXPECT_EQ(t.copy(), apres);
    EXPECT_NEAR(relu(*e).corps.attribute(Attr::Attachment, 4).attachment()->bounds.width(), 225.65, 0.05);
    annulation.removeAllActions();

    // Without one selected picture, nothing.
    z->setSelectedRange(Range(0, 1));
    e->redimensionnerImage(0.5);
    e->rendreImageFlottante();
    EXPECT_EQ(t.copy(), apres);
    EXPECT_TRUE(e->manuscrit()->objets().isEmpty());
    EXPECT_EQ(annulation.undoCount(), 0);

    // Made floating: the character leaves the text and a floating PNG of the same displayed
    // size is anchored at its place, one step that undo takes back whole.
    auto f = ouvrir(documentAvecImage(QSizeF(90, 60)));
    TextStorage &tf = f->manuscrit()->texte();
    const AttributedString origine = tf.copy();
    f->zoneActive()->setSelectedRange(Range(4, 1));
    f->rendreImageFlottante();
    EXPECT_EQ(tf.string(), QStringLiteral("Une  image.\n"));
    ASSERT_EQ(f->manuscrit()->objets().size(), 1);
    const ObjetFlottant o = f->manuscrit()->objets().first();
    EXPECT_EQ(o.ancre, 4);
    EXPECT_EQ(o.cadre.size(), QSizeF(90, 60));
    EXPECT_EQ(o.habillage, ObjetFlottant::Habillage::autour);
    const QByteArray octets = std::get<ObjetFlottant::ContenuImage>(o.contenu).donnees;
    EXPECT_TRUE(octets.startsWith("\x89PNG"));
    EXPECT_EQ(ImageDecoding::decode(octets).size(), QSize(60, 40));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Image flottante"));
    EXPECT_EQ(annulation.undoCount(), 1);
    annulation.undo();
    EXPECT_EQ(tf.copy(), origine);
    EXPECT_TRUE(f->manuscrit()->objets().isEmpty());
    annulation.redo();
    EXPECT_EQ(tf.string(), QStringLiteral("Une  image.\n"));
    EXPECT_EQ(f->manuscrit()->objets().size(), 1);
    const DocumentTexte d = relu(*f);
    ASSERT_EQ(d.objets.size(), 1);
    EXPECT_FALSE(d.corps.string().contains(QChar(AttachmentCharacter)));
}

TEST_F(EditeurTest, ARefusedTextChangeNeverDoublesAPicture)
{
    auto e = ouvrir(documentAvecImage());
    TextStorage &t = e->manuscrit()->texte();
    const AttributedString avant = t.copy();
    for (ZoneTexte *z : e->feuilles()->zones())
        z->setEditable(false);
    e->zoneActive()->setSelectedRange(Range(4, 1));
    e->rendreImageFlottante();
    EXPECT_EQ(t.copy(), avant);
    EXPECT_TRUE(e->manuscrit()->objets().isEmpty());
    e->redimensionnerImage(0.5);
    EXPECT_EQ(t.copy(), avant);
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurTest, PicturesWhileChangesAreTracked)
{
    reglages->setAuteur(QStringLiteral("Anne Testeuse"));
    const QUrl image = fichier(dossier, QStringLiteral("i.png"), png(40, 30));

    // Inserted over a selection: the old text struck, the picture after it as a tracked
    // insertion, its attachment kept; one step.
    auto e = ouvrir(documentDe(QStringLiteral("Un mot ici.\n")));
    e->setSuiviModifications(true);
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(3, 3));
    e->insererImageDansLeTexte(image);
    EXPECT_EQ(t.string(), QStringLiteral("Un mot\uFFFC ici.\n"));
    EXPECT_TRUE(t.attributes(3).contains(AttributsVL::suppression()));
    EXPECT_TRUE(t.attribute(Attr::Attachment, 6).isAttachment());
    EXPECT_TRUE(t.attributes(6).contains(AttributsVL::insertion()));
    EXPECT_EQ(annulation.undoCount(), 1);
    // Resized: the same character, still a tracked insertion, nothing struck anew.
    e->zoneActive()->setSelectedRange(Range(6, 1));
    e->redimensionnerImage(0.25);
    EXPECT_EQ(t.string(), QStringLiteral("Un mot\uFFFC ici.\n"));
    EXPECT_TRUE(t.attributes(6).contains(AttributsVL::insertion()));
    EXPECT_NEAR(t.attribute(Attr::Attachment, 6).attachment()->bounds.width(), 451.3 * 0.25, 1e-9);
    const DocumentTexte d = relu(*e);
    EXPECT_TRUE(d.corps.attribute(Attr::Attachment, 6).isAttachment());
    EXPECT_TRUE(d.corps.attributes(6).contains(AttributsVL::insertion()));

    // Made floating: the inline picture stays as a tracked deletion beside the new object.
    auto f = ouvrir(documentAvecImage());
    f->setSuiviModifications(true);
    TextStorage &tf = f->manuscrit()->texte();
    f->zoneActive()->setSelectedRange(Range(4, 1));
    f->rendreImageFlottante();
    EXPECT_TRUE(tf.attribute(Attr::Attachment, 4).isAttachment());
    EXPECT_TRUE(tf.attributes(4).contains(AttributsVL::suppression()));
    EXPECT_EQ(f->manuscrit()->objets().size(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Image flottante"));
}

TEST_F(EditeurTest, AGeneratedPictureFileIsRemovedOnceInserted)
{
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    const QUrl url = fichier(dossier, QStringLiteral("creee.png"), png(64, 64));
    e->insererImageCreee(url);
    EXPECT_EQ(e->manuscrit()->objets().size(), 1);
    EXPECT_FALSE(QFile::exists(url.toLocalFile()));
    // A file already gone: nothing, no error.
    e->insererImageCreee(url);
    EXPECT_EQ(e->manuscrit()->objets().size(), 1);
}

TEST_F(EditeurTest, TheImageIdeaIsTheTrimmedSelectionOfOneTo300Characters)
{
    // A paragraph whose first 300 characters start and end with white space, then more text.
    const QString trois = QStringLiteral("  ") + QString(296, QLatin1Char('a')) + QStringLiteral(" \t");
    ASSERT_EQ(trois.size(), 300);
    auto e = ouvrir(documentDe(trois + QStringLiteral("bc\n  \n\u2029 \nUne idée\n")));
    const int blancs = int(trois.size()) + 2;   // where "\n  \n\u2029 \n" starts, after "bc"
    struct Cas {
        const char *nom;
        Range selection;
        QString idee;
    };
    const QList<Cas> cas{
        {"300 characters, trimmed", Range(0, 300), QString(296, QLatin1Char('a'))},
        {"301 characters", Range(0, 301), QString()},
        {"a bare caret", Range(5, 0), QString()},
        {"only spaces and line ends", Range(blancs, 7), QString()},
        {"one character", Range(2, 1), QStringLiteral("a")},
        {"a later opening replaces the idea", Range(blancs + 7, 8), QStringLiteral("Une idée")},
    };
    ASSERT_EQ(e->manuscrit()->texte().string().mid(blancs, 7), QStringLiteral("\n  \n\u2029 \n"));
    const AttributedString avant = e->manuscrit()->texte().copy();
    int levees = 0;
    QObject::connect(e.get(), &Editeur::creationImageChanged, e.get(), [&] { ++levees; });
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        e->zoneActive()->setSelectedRange(c.selection);
        e->setCreationImage(false);
        levees = 0;
        e->ouvrirCreationImage();
        EXPECT_EQ(e->ideeImage(), c.idee);
        EXPECT_TRUE(e->creationImage());
        EXPECT_EQ(levees, 1);
        // Raised already: no second notification.
        e->ouvrirCreationImage();
        EXPECT_EQ(levees, 1);
    }
    // Nothing in the document changed and nothing can be undone.
    traiterEvenements();
    EXPECT_EQ(e->manuscrit()->texte().copy(), avant);
    EXPECT_TRUE(e->manuscrit()->objets().isEmpty());
    EXPECT_FALSE(annulation.canUndo());
}

TEST_F(EditeurTest, ObjectCommandsOnThePagesOnScreen)
{
    auto e = ouvrir(documentDe(paragraphesDeTexte(4, 20)));
    Fenetre fenetre(*e);
    VuePages &vue = fenetre.vue;
    ASSERT_TRUE(vue.miseEnPlaceFaite());
    PageScrollView *d = vue.defilement();
    Vues p = vuesDe(*e);
    const auto centre = [&](const QUuid &id) {
        VueObjet *v = p.feuilles.vueObjet(id);
        return v ? d->mapFromScene(v->sceneBoundingRect().center()) : QPoint();
    };

    // Two objects inserted at the caret; the last one is selected.
    e->zoneActive()->setSelectedRange(Range(10, 0));
    e->insererForme(ObjetFlottant::Forme::rectangle);
    e->zoneActive()->setSelectedRange(Range(300, 0));
    e->insererZoneDeTexte();
    traiterEvenements();
    ASSERT_EQ(p.manuscrit.objets().size(), 2);
    const QUuid rectangle = p.manuscrit.objets()[0].id(), zone = p.manuscrit.objets()[1].id();
    EXPECT_EQ(e->objetSelectionne(), std::optional<QUuid>(zone));

    // A click on the rectangle selects it: the commands act on it.
    ASSERT_NE(p.feuilles.vueObjet(rectangle), nullptr);
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, centre(rectangle));
    traiterEvenements();
    ASSERT_EQ(e->objetSelectionne(), std::optional<QUuid>(rectangle));
    e->changerRemplissage(QStringLiteral("Remplissage"), QColor(250, 200, 60));
    e->changerOrdre(true);
    EXPECT_EQ(p.manuscrit.objets().last().id(), rectangle);
    EXPECT_EQ(e->remplissageObjetActif(), std::optional<QColor>(QColor(250, 200, 60)));

    // A shape is no picture: the retouch does nothing.
    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    EXPECT_FALSE(e->retoucheEnCours());

    e->supprimerObjet();
    traiterEvenements();
    EXPECT_EQ(p.manuscrit.objets().size(), 1);
    EXPECT_EQ(p.feuilles.vueObjet(rectangle), nullptr);
    EXPECT_EQ(e->objetSelectionne(), std::nullopt);
}

TEST_F(EditeurTest, TheGapAroundAnObjectClosesWhenItGoes)
{
    // A text box or a picture inserted on some sheet, its insertion undone, then redone and
    // the object deleted: the text lies exactly where it lay before, with no exclusion left,
    // in one column, two columns and section mode.
    struct Cas {
        const char *nom;
        int colonnes;
        bool sections;
        int caret;
        bool image;
    };
    const QUrl image = fichier(dossier, QStringLiteral("petite.png"), png(300, 200));
    for (const Cas &c : {Cas{"zone de texte, deuxième feuille", 1, false, 4000, false},
                         Cas{"image, deuxième feuille", 1, false, 4000, true},
                         Cas{"zone de texte, premier paragraphe", 1, false, 330, false},
                         Cas{"image, premier paragraphe", 1, false, 630, true},
                         Cas{"deux colonnes", 2, false, 1230, false},
                         Cas{"deux colonnes, image", 2, false, 1530, true},
                         Cas{"sections", 1, true, 1830, false},
                         Cas{"sections, image", 1, true, 2130, true}}) {
        SCOPED_TRACE(c.nom);
        MutableAttributedString corps(paragraphesDeTexte(40), corpsDeTexte());
        if (c.sections) {
            Attributes a = corpsDeTexte();
            a.insert(AttributsVL::finSection(), AttributeValue(std::make_shared<FinSection>(2, 20, false, true)));
            corps.replaceCharacters(Range(200, 0), AttributedString(QString(QChar(0x001D)), a));
        }
        auto e = ouvrir(documentDe(corps.copy()));
        if (c.colonnes > 1)
            e->changerColonnes(c.colonnes);
        Fenetre f(*e);
        Vues p = vuesDe(*e);
        LayoutManager &lm = p.paginateur.layoutManager();
        // Where every container's text starts and what it keeps out, and where lines stand.
        auto etat = [&] {
            traiterEvenements();
            QString s;
            for (int i = 0; i < lm.containerCount(); ++i) {
                const Range r = lm.glyphRangeForTextContainer(lm.textContainer(i));
                s += QStringLiteral("%1+%2 x%3; ").arg(r.location).arg(r.length).arg(lm.textContainer(i)->exclusionRects().size());
            }
            for (int i = 0; i < p.manuscrit.texte().length(); i += 31)
                s += QStringLiteral("%1,").arg(lm.lineFragmentRectForGlyphAtIndex(i).top());
            return s;
        };
        const QString avant = etat();
        e->zoneActive()->setSelectedRange(Range(c.caret, 0));
        if (c.image)
            e->insererImageFlottante(image);
        else
            e->insererZoneDeTexte();
        ASSERT_EQ(p.manuscrit.objets().size(), 1);
        EXPECT_NE(etat(), avant) << "the text wraps around the new object";
        annulation.undo();
        EXPECT_EQ(etat(), avant) << "insertion undone";
        annulation.redo();
        traiterEvenements();
        p.feuilles.selectionnerObjet(p.manuscrit.objets().first().id());
        e->supprimerObjet();
        EXPECT_TRUE(p.manuscrit.objets().isEmpty());
        EXPECT_EQ(etat(), avant) << "object deleted";
    }
}

TEST_F(EditeurTest, ATableKeepsOutOfTheObjectsTheTextWrapsAround)
{
    // A text box over a filled table, at its left, in its middle, at its right and lower down
    // across its rows: no cell lies under the box's wrap zone, and every cell is laid out.
    auto e = ouvrir(documentDe(paragraphesDeTexte(3, 20)));
    Fenetre f(*e);
    Vues p = vuesDe(*e);
    e->zoneActive()->setSelectedRange(Range(200, 0));
    e->insererTableau(4, 3);
    const int premiere = e->zoneActive()->selectedRange().location;
    for (int i = 0; i < 12; ++i) {
        e->zoneActive()->insertText(QStringLiteral("case %1 vérifications longues").arg(i));
        if (i < 11)
            e->tabulationDansTableau(false);
    }
    e->zoneActive()->setSelectedRange(Range(premiere, 0));
    e->insererZoneDeTexte();
    traiterEvenements();
    ASSERT_EQ(p.manuscrit.objets().size(), 1);
    LayoutManager &lm = p.paginateur.layoutManager();
    const TextStorage &t = p.manuscrit.texte();
    const QRectF colonne = p.manuscrit.cadreColonne(0);
    for (const QPointF &place : {QPointF(60, 150), QPointF(200, 150), QPointF(330, 150), QPointF(200, 230)}) {
        SCOPED_TRACE(place.x() * 1000 + place.y());
        QList<ObjetFlottant> liste = p.manuscrit.objets();
        liste[0].cadre.moveTopLeft(place + colonne.topLeft());
        {
            Manuscrit::Edition edition(*e->manuscrit());
            p.manuscrit.setObjets(liste);
        }
        traiterEvenements();
        const QRectF zone = Paginateur::zoneHabillage(p.manuscrit.objets().first()).translated(-colonne.topLeft());
        int cases = 0;
        std::shared_ptr<TextTableBlock> precedent;
        for (int i = premiere; i < t.length(); ++i) {
            const std::shared_ptr<TextTableBlock> b = Tableaux::blocCase(t, i);
            if (!b)
                break;
            if (b == precedent)
                continue;
            precedent = b;
            ++cases;
            ASSERT_EQ(lm.containerIndexForCharacter(i), 0);
            const QRectF r = lm.boundsRectForTextBlock(b.get(), Range(i, 1), lm.textContainer(0));
            EXPECT_FALSE(r.adjusted(0.5, 0.5, -0.5, -0.5).intersects(zone))
                << "cell at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
        EXPECT_EQ(cases, 12);
    }
}

TEST_F(EditeurTest, UndoPutsAnObjectBackWhereItWasAndAnchoredWhereItWas)
{
    // The anchor follows the text's edits; an anchor inside deleted text goes to its start. Undo
    // of the deletion put the text back before the anchor, which stayed after it (350, not 300).
    auto e = ouvrir(documentDe(paragraphesDeTexte(4, 20)));
    Clavier clavier(*e);
    Vues p = vuesDe(*e);
    e->zoneActive()->setSelectedRange(Range(300, 0));
    e->insererForme(ObjetFlottant::Forme::rectangle);
    traiterEvenements();
    ASSERT_EQ(p.manuscrit.objets().size(), 1);
    const ObjetFlottant depart = p.manuscrit.objets().first();
    ASSERT_EQ(depart.ancre, 300);
    annulation.removeAllActions();
    auto ancre = [&] { return p.manuscrit.objets().first().ancre; };
    auto cadre = [&] { return p.manuscrit.objets().first().cadre; };

    // Words typed before the anchor, taken back and typed again, then a stretch holding the
    // anchor deleted: each undone, the anchor is exactly where it was.
    clavier.placer(100);
    clavier.taper(QStringLiteral("abc"));
    clavier.touche(Qt::Key_Backspace);
    EXPECT_EQ(ancre(), 302);
    clavier.placer(250);
    e->zoneActive()->setSelectedRange(Range(250, 100));
    clavier.touche(Qt::Key_Backspace);
    EXPECT_EQ(ancre(), 250);

    // The object moved by the keys: a step of its own.
    traiterEvenements();
    p.feuilles.selectionnerObjet(depart.id());
    ASSERT_NE(p.feuilles.vueObjet(depart.id()), nullptr);
    p.feuilles.vueObjet(depart.id())->setFocus(Qt::MouseFocusReason);
    traiterEvenements();
    ASSERT_EQ(e->objetSelectionne(), std::optional<QUuid>(depart.id()));
    QTest::keyClick(clavier.cible(), Qt::Key_Right);
    traiterEvenements();
    EXPECT_NE(cadre(), depart.cadre);
    EXPECT_EQ(annulation.undoActionName(), VueObjet::actionDeplacer());

    annulation.undo();
    EXPECT_EQ(cadre(), depart.cadre);
    EXPECT_EQ(ancre(), 250);
    annulation.undo();
    EXPECT_EQ(ancre(), 302);
    annulation.undo();
    EXPECT_EQ(ancre(), 300);
    EXPECT_EQ(p.manuscrit.objets().first(), depart);
    EXPECT_FALSE(annulation.canUndo());
    // Redone, the anchor follows the text again as it did.
    annulation.redo();
    EXPECT_EQ(ancre(), 302);
    annulation.redo();
    EXPECT_EQ(ancre(), 250);
    annulation.redo();
    EXPECT_NE(cadre(), depart.cadre);
    EXPECT_EQ(ancre(), 250);
}

TEST_F(EditeurTest, AnObjectStaysAtItsParagraphWhenACommandEditsARange)
{
    // Six short paragraphs, a shape 10 pt below the top of the fifth (as a file places it): each
    // paragraph of the selection gains its marker, the anchor moves with its own paragraph (not
    // to the start of the range the command edited), and the shape stays beside it; undone and
    // redone, the same.
    QString s;
    for (int i = 1; i <= 6; ++i)
        s += QStringLiteral("Paragraphe numéro %1.\n").arg(i);
    DocumentTexte d = documentDe(s);
    const int cinquieme = int(s.indexOf(QStringLiteral("Paragraphe numéro 5")));
    ObjetFlottant::ContenuForme forme;
    forme.trait = fonce;
    forme.epaisseur = 1;
    d.objets.append(ObjetFlottant(QUuid::createUuid(), cinquieme, QRectF(200, 0, 60, 30), ObjetFlottant::Habillage::devant,
                                  forme, 10.0, 120.0));
    auto e = ouvrir(d);
    Fenetre fenetre(*e);
    Vues p = vuesDe(*e);
    TextStorage &t = p.manuscrit.texte();
    auto objet = [&] { return p.manuscrit.objets().first(); };
    auto paragraphe = [&](int i) { return t.string().mid(t.paragraphRange(Range(i, 0)).location).section(QLatin1Char('\n'), 0, 0); };
    // How far below where the text before its paragraph ends (the paragraph's top) it stands.
    auto ecart = [&] {
        const int debut = t.paragraphRange(Range(objet().ancre, 0)).location;
        return objet().cadre.top() - e->paginateur()->layoutManager().lineFragmentRectForGlyphAtIndex(debut - 1).bottom();
    };
    const QRectF cadre = objet().cadre;
    ASSERT_GT(cadre.top(), 72 + 60) << "below the first four paragraphs";
    const double ecartAvant = ecart();

    for (const bool numerotee : {false, true}) {
        SCOPED_TRACE(numerotee ? "numbered" : "bulleted");
        e->zoneActive()->setSelectedRange(Range(0, t.length()));
        e->actualiserEtat();
        e->basculerListe(numerotee);
        traiterEvenements();
        const ObjetFlottant apres = objet();
        EXPECT_TRUE(paragraphe(apres.ancre).endsWith(QStringLiteral("Paragraphe numéro 5."))) << paragraphe(apres.ancre);
        EXPECT_NEAR(ecart(), ecartAvant, 0.5) << "the shape stays beside its paragraph";
        EXPECT_GT(apres.cadre.top(), 72 + 60);
        annulation.undo();
        traiterEvenements();
        EXPECT_EQ(objet().ancre, cinquieme);
        EXPECT_NEAR(objet().cadre.top(), cadre.top(), 0.5);
        annulation.redo();
        traiterEvenements();
        EXPECT_EQ(objet().ancre, apres.ancre);
        EXPECT_NEAR(objet().cadre.top(), apres.cadre.top(), 0.5);
        annulation.undo();
        traiterEvenements();
        annulation.removeAllActions();
    }
}

TEST_F(EditeurTest, AShapeJustInsertedTakesTheKeysAndAClickSelectsAnInlinePicture)
{
    // A shape just inserted showed its handles, but the arrow keys moved the text's caret (after
    // a click on it they moved the shape); a click on a picture in the text placed the caret
    // beside it (Shift+Right selected it).
    auto e = ouvrir(documentAvecImage());
    Clavier clavier(*e);
    Vues p = vuesDe(*e);
    PageScrollView *d = clavier.fenetre.vue.defilement();
    clavier.placer(2);
    e->insererForme(ObjetFlottant::Forme::rectangle);
    ASSERT_EQ(p.manuscrit.objets().size(), 1);
    const ObjetFlottant forme = p.manuscrit.objets().first();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const VueObjet *v = p.feuilles.vueObjet(forme.id());
        return v && v->scene();
    }, 5000));
    struct Cas {
        Qt::Key touche;
        Qt::KeyboardModifiers mods;
        QPointF decalage;
    };
    QPointF attendu = forme.cadre.topLeft();
    for (const Cas &c : {Cas{Qt::Key_Right, Qt::NoModifier, QPointF(VueObjet::Pas, 0)},
                         Cas{Qt::Key_Down, Qt::ShiftModifier, QPointF(0, VueObjet::PasMaj)},
                         Cas{Qt::Key_Left, Qt::NoModifier, QPointF(-VueObjet::Pas, 0)}}) {
        QTest::keyClick(clavier.cible(), c.touche, c.mods);
        traiterEvenements();
        attendu += c.decalage;
        EXPECT_EQ(p.manuscrit.objets().first().cadre.topLeft(), attendu) << c.touche;
    }
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(2, 0)) << "the caret stays where it was";
    // Delete takes it away, and the keyboard is the text's again.
    QTest::keyClick(clavier.cible(), Qt::Key_Delete);
    traiterEvenements();
    EXPECT_TRUE(p.manuscrit.objets().isEmpty());
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Une \uFFFC image.\n"));

    // A click on the picture in the text selects it, and the settings column shows a picture.
    ZoneTexte *z = p.feuilles.zoneDuCaractere(4);
    ASSERT_TRUE(z);
    const QRectF boite = e->paginateur()->layoutManager().boundingRectForGlyphRange(Range(4, 1), z->textContainer());
    ASSERT_GT(boite.width(), 100);
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->mapFromScene(z->mapToScene(boite.center())));
    traiterEvenements();
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(4, 1));
    EXPECT_TRUE(e->imageSelectionnee());
}
