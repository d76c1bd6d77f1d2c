// Drawings: inline pictures as attachments, anchored pictures, text boxes and shapes
// as floating objects with their frames, wrap modes and offsets, and DrawingML colours.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/lecteur/ImagesEnAvance.h"
#include "Word/modele/FormatsImages.h"
#include "Word/modele/UnitesDocx.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/SvgDecoding.h"

#include <QBuffer>
#include <QImage>
#include <QUuid>

#include <algorithm>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueImagePlacee = "image flottante placée dans le texte";
const char *const RemarqueHorsCorps = "zone de texte ou forme hors du corps du texte non reprise";
const char *const RemarqueNonRepris = "objet flottant non repris (graphique, groupe d'objets…)";
const char *const RemarqueFormat = "image flottante d'un format non lu";
const char *const RemarqueForme = "forme non reconnue remplacée par un rectangle";
const char *const RemarqueParagraphe = "objet placé par rapport à un paragraphe : position verticale approchée";
const char *const RemarqueImageIllisible = "image illisible non reprise";
const char *const RemarqueConserve = "dessin gardé mais non montré (forme d’en-tête, dessin d’ancien format…)";
const char *const RemarqueGraphique = "graphiques gardés mais non montrés";
const char *const RemarqueImageLiee = "images liées à un fichier extérieur gardées avec leur lien, non montrées";
const char *const RemarqueSvg = "images vectorielles (SVG) gardées mais non montrées";

// The relationship id of a blip's picture: its own, else, for a picture given only as SVG, the
// one of its SVG extension (a:extLst › asvg:svgBlip).
std::optional<QString> idImage(Element blip)
{
    if (auto id = attribut("embed", blip))
        return id;
    return attribut("embed", descendant("svgBlip", blip));
}

// Positions and sizes of drawings stay within this many points of the page.
constexpr double BorneDessin = 100000.0;

// The rotation a drawing's picture properties give (a:xfrm rot, 60000ths of a degree
// clockwise), in degrees within [0, 360); 0 when there is none or it does not read.
double rotationImage(Element dessin)
{
    const Element xfrm = enfant("xfrm", descendant("spPr", dessin));
    const auto rot = nombre(valeur("rot", xfrm));
    return rot ? TextAttachment::normalizedRotation(borner(*rot, -1e12, 1e12) / 60000.0) : 0.0;
}

// Room between a drawing and the text beyond this (EMU, about 28 cm) is not taken as written.
constexpr double EcartTexteMax = 1e7;

std::optional<double> emu(const std::optional<QString> &texte)
{
    if (!texte)
        return std::nullopt;
    const auto v = nombre(texte->trimmed());
    if (!v)
        return std::nullopt;
    return borner(*v / UnitesDocx::EmuParPoint, -BorneDessin, BorneDessin);
}

} // namespace

// Checks the picture once and records what came out: from its header when that tells
// enough, else by decoding it.
void Lecture::verifierImage(ImageLue &image)
{
    if (image.lisible)
        return;
    image.lisible = false;
    if (!image.octets || image.octets->isEmpty())
        return;
    ++stats.imagesVerifiees;
    if (const auto entete = image.sondee ? image.entete : ImageDecoding::probe(*image.octets)) {
        image.lisible = true;
        image.format = entete->format;
        image.taille = entete->size;
        return;
    }
    ++stats.imagesDecodees;
    QByteArray format;
    const QImage decodee = ImageDecoding::decode(*image.octets, &format);
    if (decodee.isNull())
        return;
    image.lisible = true;
    image.format = format;
    image.taille = decodee.size();
}

namespace {

// fillRef or lnRef of a shape style: none when missing or of index 0.
bool referenceVide(Element ref)
{
    if (!ref)
        return true;
    const auto idx = attribut("idx", ref);
    return idx && *idx == u"0";
}

} // namespace

void Lecture::lireDessin(Element dessin, MutableAttributedString &cible, int ancre, const Enveloppe &env,
                         const Attributes &attributs, Element englobant)
{
    if (!dessin)
        return;
    // A drawing the pages do not show (a shape or a text box in a header, a chart, a group, a
    // picture linked to a file outside the package…) keeps itself: the element as it came (the
    // markup-compatibility block around it when there is one), with the parts it refers to, on
    // a U+FFFC where it stands. A picture anchored in a header or footer is shown in the line and
    // written back anchored, as it came.
    if (!englobant)
        englobant = dessin;
    const Element donnees = descendant("graphicData", dessin);
    const Element blip = descendant("blip", dessin);
    // A picture linked to a file rather than held in the package: never fetched, kept with its link.
    const bool lie = blip && !attribut("embed", blip) && attribut("link", blip);
    // A picture alone in its drawing, which the pages show from its bytes.
    bool imageSeule = false;
    for (Element c : enfants(donnees))
        imageSeule = imageSeule || memeNom(c.name(), "pic");
    imageSeule = imageSeule && !lie;
    // A picture given only as SVG: shown when it can be drawn, else kept all the same.
    const bool svgSeule = blip && !attribut("embed", blip) && idImage(blip);
    const char *remarque = lie                                       ? RemarqueImageLiee
                           : svgSeule                                ? RemarqueSvg
                           : descendant("chart", donnees) != nullptr ? RemarqueGraphique
                                                                     : RemarqueConserve;
    const auto garder = [&](const AttributedString *enLigne) {
        if (!enLigne && ((imageSeule && !svgSeule) || !donnees))
            return false;
        XmlConservePtr x = conserver(englobant);
        if (!x)
            return false;
        if (enLigne) {
            ajouter(cible, AttributedString(enLigne->string(), enLigne->attributes(0).with(AttributsVL::objetConserve(), x)));
        } else {
            ajouter(cible, QString(QChar(AttachmentCharacter)), attributs.with(AttributsVL::objetConserve(), x));
            ajouterRemarque(remarque);
        }
        return true;
    };
    if (const Element a = enfant("anchor", dessin)) {
        if (&cible == &corps) {
            const qsizetype avant = resultat.remarques.size();
            if (auto objet = lie ? std::nullopt : objetFlottant(a, ancre)) {
                // What the model does not say of it (its geometry, lines, text insets, the
                // other forms of a markup-compatibility block…) is written back as it came
                // while it stays as read.
                if (XmlConservePtr x = conserver(englobant, {}, false, true)) {
                    ObjetFlottant lu(QUuid(), objet->ancre, objet->cadre, objet->habillage, objet->contenu,
                                     objet->depuisParagraphe, objet->depuisColonne);
                    lu.hautEtBas = objet->hautEtBas;
                    lu.ecartsTexte = objet->ecartsTexte;
                    lu.alignementParagraphe = objet->alignementParagraphe;
                    objet->dessinLu = ObjetFlottant::DessinLu{x, std::make_shared<const ObjetFlottant>(std::move(lu))};
                }
                resultat.objets.append(std::move(*objet));
                return;
            }
            const qsizetype apres = resultat.remarques.size();
            // Kept: what the remarks said of it being left out is no longer so.
            if (garder(nullptr))
                resultat.remarques.remove(avant, apres - avant);
            else if (lie)
                ajouterRemarque(RemarqueImageIllisible);
            return;
        }
        if (descendant("wsp", a) || descendant("wgp", a)) {
            if (!garder(nullptr))
                ajouterRemarque(RemarqueHorsCorps);
            return;
        }
        if (!imageSeule && garder(nullptr))
            return;
        if (lie) {
            ajouterRemarque(RemarqueImageIllisible);
            return;
        }
        const qsizetype avant = resultat.remarques.size();
        ajouterRemarque(RemarqueImagePlacee);
        if (auto enLigne = imageEnLigne(dessin)) {
            if (env.revision)
                enLigne = AttributedString(enLigne->string(),
                                           enLigne->attributes(0).with(env.revision->first, env.revision->second));
            if (!garder(&*enLigne))
                ajouter(cible, *enLigne);
        } else if (svgSeule) {
            const qsizetype apres = resultat.remarques.size();
            if (garder(nullptr))
                resultat.remarques.remove(avant, apres - avant);
        }
        return;
    }

    if (lie) {
        if (!garder(nullptr))
            ajouterRemarque(RemarqueImageIllisible);
        return;
    }
    const auto avecRevision = [&](AttributedString t) {
        if (!env.revision)
            return t;
        MutableAttributedString copie(t);
        copie.addAttribute(env.revision->first, env.revision->second, copie.fullRange());
        return copie.copy();
    };
    if (donnees && !imageSeule) {
        // A chart, a shape, a group…: kept as it came, shown by the picture it holds, if any.
        std::optional<AttributedString> vue;
        if (blip) {
            const qsizetype n = resultat.remarques.size();
            vue = imageEnLigne(dessin);
            resultat.remarques.resize(n); // what cannot be shown of it is still kept
        }
        if (vue)
            vue = avecRevision(*vue);
        if (vue ? garder(&*vue) : garder(nullptr))
            return;
        ajouterRemarque(RemarqueNonRepris);
        if (vue)
            ajouter(cible, *vue);
        return;
    }
    // A picture, shown (or, when it cannot be, left out with its remark; given only as SVG, kept
    // all the same), its drawing kept as it came for as long as it is left as read.
    const qsizetype avant = resultat.remarques.size();
    if (const auto enLigne = imageEnLigne(dessin)) {
        Attributes a = enLigne->attributes(0);
        if (XmlConservePtr x = conserver(englobant))
            a = a.with(AttributsVL::objetConserve(), ImageConservee::creer(x, a.value(Attr::Attachment).attachment()));
        ajouter(cible, avecRevision(AttributedString(enLigne->string(), a)));
    } else if (svgSeule) {
        const qsizetype apres = resultat.remarques.size();
        if (garder(nullptr))
            resultat.remarques.remove(avant, apres - avant);
    }
}

Lecture::ImageLue &Lecture::imageLue(const QString &entree)
{
    auto it = imagesLues.find(entree);
    if (it == imagesLues.end()) {
        ++stats.imagesLues;
        ImageLue image;
        if (auto lue = enAvance ? enAvance->prendre(entree) : std::nullopt) {
            // Counted against the archive's total now, as reading it here would count it.
            if (zip.compter(lue->octets.size())) {
                image.octets = std::move(lue->octets);
                image.sondee = true;
                image.entete = std::move(lue->entete);
            }
        } else {
            image.octets = zip.lire(entree);
        }
        it = imagesLues.insert(entree, image);
    }
    return *it;
}

std::optional<AttributedString> Lecture::imageEnLigne(Element dessin)
{
    // A picture that is named but cannot be shown (missing, damaged or of a format Qt
    // does not read) is left out, and the user is told: it would otherwise be lost
    // without a word at the next save.
    const Element blip = descendant("blip", dessin);
    const auto id = idImage(blip);
    if (!id || !liens.contains(*id)) {
        if (blip)
            ajouterRemarque(RemarqueImageIllisible);
        return std::nullopt;
    }
    ImageLue &image = imageLue(liens.value(*id));
    verifierImage(image);
    if (!*image.lisible) {
        ajouterRemarque(RemarqueImageIllisible);
        return std::nullopt;
    }

    QSizeF taille(image.taille);
    const Element etendue = descendant("extent", dessin);
    const auto cx = emu(attribut("cx", etendue));
    const auto cy = emu(attribut("cy", etendue));
    if (cx && cy)
        taille = QSizeF(std::max(*cx, 0.0), std::max(*cy, 0.0));

    auto piece = std::make_shared<TextAttachment>(*image.octets, TextAttachment::typeForFormat(image.format), taille);
    piece->rotation = rotationImage(dessin);
    Attributes a;
    a.insert(Attr::Attachment, piece);
    return AttributedString(QString(QChar(AttachmentCharacter)), a);
}

std::optional<ObjetFlottant> Lecture::objetFlottant(Element ancre, int indice)
{
    // Size.
    const Element etendue = enfant("extent", ancre);
    const double largeur = std::max(emu(attribut("cx", etendue)).value_or(0.0), 0.0);
    const double hauteur = std::max(emu(attribut("cy", etendue)).value_or(0.0), 0.0);

    // Position.
    const auto simple = attribut("simplePos", ancre);
    const bool positionSimple = simple && *simple == u"1";
    const Element positionH = enfant("positionH", ancre);
    const Element positionV = enfant("positionV", ancre);
    double x = 0, y = 0;
    if (const Element sp = enfant("simplePos", ancre); positionSimple && sp) {
        x = emu(attribut("x", sp)).value_or(0.0);
        y = emu(attribut("y", sp)).value_or(0.0);
    } else {
        x = positionAxe(positionH, true, largeur);
        y = positionAxe(positionV, false, hauteur);
    }

    // Wrap.
    ObjetFlottant::Habillage habillage = ObjetFlottant::Habillage::autour;
    if (enfant("wrapNone", ancre)) {
        const auto derriere = attribut("behindDoc", ancre);
        habillage = derriere && (*derriere == u"1" || *derriere == u"true") ? ObjetFlottant::Habillage::derriere
                                                                            : ObjetFlottant::Habillage::devant;
    }

    // Content.
    const Element donnees = descendant("graphicData", ancre);
    if (!donnees)
        return std::nullopt;
    std::optional<ObjetFlottant::Contenu> contenu;
    if (const Element wsp = descendant("wsp", donnees)) {
        const Element sp = enfant("spPr", wsp);
        const Element st = enfant("style", wsp);

        std::optional<QColor> remplissage;
        if (enfant("noFill", sp))
            remplissage.reset();
        else if (const Element plein = enfant("solidFill", sp))
            remplissage = couleurDessin(plein);
        else if (const Element ref = enfant("fillRef", st); !referenceVide(ref))
            remplissage = couleurDessin(ref);

        const Element ln = enfant("ln", sp);
        std::optional<QColor> trait;
        if (enfant("noFill", ln))
            trait.reset();
        else if (const Element plein = enfant("solidFill", ln))
            trait = couleurDessin(plein);
        else if (const Element ref = enfant("lnRef", st); !referenceVide(ref))
            trait = couleurDessin(ref);

        double epaisseur = 0.75;
        if (const auto w = attribut("w", ln))
            epaisseur = std::clamp(emu(*w).value_or(0.0), 0.0, LongueurMax);

        const Element txbx = enfant("txbx", wsp);
        if (const Element txbxContent = enfant("txbxContent", txbx)) {
            MutableAttributedString texte;
            Parcours p;
            p.cible = &texte;
            lireBlocs(txbxContent, p);
            oublierDebutsCommentaires(&texte);
            contenu = ObjetFlottant::ContenuTexte{texte.copy(), remplissage, trait};
        } else {
            const QString prst = attribut("prst", enfant("prstGeom", sp)).value_or(QString());
            std::optional<ObjetFlottant::Forme> forme;
            if (prst == u"rect")
                forme = ObjetFlottant::Forme::rectangle;
            else if (prst == u"roundRect")
                forme = ObjetFlottant::Forme::rectangleArrondi;
            else if (prst == u"ellipse")
                forme = ObjetFlottant::Forme::ellipse;
            else if (prst == u"line" || prst == u"straightConnector1")
                forme = ObjetFlottant::Forme::ligne;
            else if (prst == u"rightArrow")
                forme = ObjetFlottant::Forme::fleche;
            if (!forme) {
                ajouterRemarque(RemarqueForme);
                forme = ObjetFlottant::Forme::rectangle;
            }
            contenu = ObjetFlottant::ContenuForme{*forme, remplissage, trait, epaisseur};
        }
    } else if (const Element blip = descendant("blip", donnees)) {
        const auto id = idImage(blip);
        ImageLue *lue = id && liens.contains(*id) ? &imageLue(liens.value(*id)) : nullptr;
        if (!lue || !lue->octets || lue->octets->isEmpty()) {
            ajouterRemarque(RemarqueNonRepris);
            return std::nullopt;
        }
        QByteArray image = *lue->octets;
        // PNG and JPEG are shown as they are; the other formats a package holds as they are
        // (GIF, BMP, TIFF) too, once they decode, and so is an SVG that can be drawn; any other
        // as its PNG conversion.
        const std::optional<QString> telleQuelle = FormatsImages::telleQuelle(image);
        const bool svg = !telleQuelle && SvgDecoding::looksLikeSvg(image);
        if (svg) {
            verifierImage(*lue);
            if (!*lue->lisible) {
                ajouterRemarque(RemarqueNonRepris);
                return std::nullopt;
            }
        } else if (telleQuelle != QLatin1String("png") && telleQuelle != QLatin1String("jpeg")) {
            if (!lue->png) {
                ++stats.imagesDecodees;
                const QImage decodee = ImageDecoding::decode(image);
                QByteArray png;
                QBuffer tampon(&png);
                if (!decodee.isNull() && telleQuelle)
                    png = image;
                else if (decodee.isNull() || !tampon.open(QIODevice::WriteOnly) || !decodee.save(&tampon, "PNG"))
                    png.clear();
                lue->png = png;
            }
            if (lue->png->isEmpty()) {
                ajouterRemarque(RemarqueFormat);
                return std::nullopt;
            }
            image = *lue->png;
        }
        EdgeInsets recadrage;
        if (const Element src = descendant("srcRect", donnees)) {
            const auto fraction = [&](const char *nom) {
                const auto t = attribut(nom, src);
                const auto v = t ? nombre(*t) : std::nullopt;
                return v ? borner(*v / 100000.0, -1.0, 1.0) : 0.0;
            };
            recadrage = EdgeInsets(fraction("t"), fraction("l"), fraction("b"), fraction("r"));
        }
        contenu = ObjetFlottant::ContenuImage{image, recadrage, rotationImage(donnees)};
    } else {
        ajouterRemarque(RemarqueNonRepris);
        return std::nullopt;
    }

    // Offsets from the paragraph and the column. A frame aligned in its paragraph (or line)
    // stands from its top, at its middle or at its bottom.
    std::optional<double> depuisParagraphe, depuisColonne;
    double alignement = 0;
    if (!positionSimple) {
        depuisParagraphe = decalageRelatif(positionV, {QStringLiteral("paragraph"), QStringLiteral("line")});
        depuisColonne = decalageRelatif(positionH, {QStringLiteral("column")});
        const QString relatif = attribut("relativeFrom", positionV).value_or(QString());
        if (!depuisParagraphe && (relatif == u"paragraph" || relatif == u"line") && !enfant("posOffset", positionV)) {
            depuisParagraphe = 0.0;
            const QString a = texteDe(enfant("align", positionV)).trimmed();
            alignement = a == u"center" ? 0.5 : (a == u"bottom" || a == u"outside") ? 1.0 : 0.0;
        }
    }

    // The object.
    ObjetFlottant objet(QUuid::createUuid(), indice, QRectF(x, y, largeur, hauteur), habillage, *contenu,
                        depuisParagraphe, depuisColonne);
    objet.alignementParagraphe = alignement;
    if (!positionSimple && positionH && positionV) {
        ObjetFlottant::PositionLue lue;
        lue.horizontal = conserver(positionH);
        lue.vertical = conserver(positionV);
        lue.x = x;
        lue.y = y;
        lue.depuisParagraphe = depuisParagraphe;
        lue.depuisColonne = depuisColonne;
        if (lue.horizontal && lue.vertical && !lue.horizontal->aDesMarques() && !lue.vertical->aDesMarques())
            objet.positionLue = std::move(lue);
    }
    objet.hautEtBas = habillage == ObjetFlottant::Habillage::autour && enfant("wrapTopAndBottom", ancre);
    std::array<qint64, 4> ecarts{};
    bool complets = true;
    int k = 0;
    for (const char *nom : {"distT", "distB", "distL", "distR"}) {
        const auto v = nombre(attribut(nom, ancre).value_or(QString()).trimmed());
        complets = complets && v && *v >= 0 && *v <= EcartTexteMax && *v == std::floor(*v);
        ecarts[k++] = complets ? qint64(*v) : 0;
    }
    if (complets)
        objet.ecartsTexte = ecarts;
    return objet;
}

double Lecture::positionAxe(Element position, bool horizontal, double taille)
{
    const FormatPage &f = resultat.format;
    const double debut = horizontal ? f.marges.left : f.marges.top;
    const double finMarge = horizontal ? f.marges.right : f.marges.bottom;
    const double etendue = horizontal ? f.taille.width() : f.taille.height();
    if (!position)
        return debut;

    const QString relatif = attribut("relativeFrom", position).value_or(QStringLiteral("page"));
    double origine, portee;
    if (relatif == u"page") {
        origine = 0;
        portee = etendue;
    } else if (relatif == u"leftMargin" || relatif == u"topMargin" || relatif == u"insideMargin") {
        origine = 0;
        portee = debut;
    } else if (relatif == u"rightMargin" || relatif == u"bottomMargin" || relatif == u"outsideMargin") {
        origine = etendue - finMarge;
        portee = finMarge;
    } else {
        origine = debut;
        portee = etendue - debut - finMarge;
    }

    const Element decalage = enfant("posOffset", position);
    // Aligned in its paragraph, a frame is placed from it by the pages (see objetFlottant); in its
    // line, from its paragraph's first line: the middle or the bottom of another line is approached.
    if (!horizontal && relatif == u"line" && !decalage) {
        const QString a = texteDe(enfant("align", position)).trimmed();
        if (!a.isEmpty() && a != u"top" && a != u"inside")
            ajouterRemarque(RemarqueParagraphe);
    }
    if (decalage)
        if (const auto v = emu(texteDe(decalage)))
            return origine + *v;
    if (const Element align = enfant("align", position)) {
        const QString a = texteDe(align).trimmed();
        if (a == u"center")
            return origine + (portee - taille) * 0.5;
        if (a == u"right" || a == u"bottom" || a == u"outside")
            return origine + portee - taille;
    }
    return origine;
}

std::optional<double> Lecture::decalageRelatif(Element position, const QStringList &acceptes)
{
    const Element decalage = enfant("posOffset", position);
    if (!position || !decalage)
        return std::nullopt;
    if (!acceptes.contains(attribut("relativeFrom", position).value_or(QString())))
        return std::nullopt;
    return emu(texteDe(decalage));
}

std::optional<QColor> Lecture::couleurDessin(Element e) const
{
    const std::vector<Element> liste = enfants(e);
    if (liste.empty())
        return std::nullopt;
    const Element c = liste.front();
    const char *nom = c.name();

    std::optional<QColor> base;
    if (memeNom(nom, "srgbClr")) {
        base = couleurHex(attribut("val", c));
    } else if (memeNom(nom, "sysClr")) {
        base = couleurHex(attribut("lastClr", c));
    } else if (memeNom(nom, "schemeClr")) {
        QString v = attribut("val", c).value_or(QString());
        if (v == u"tx1")
            v = QStringLiteral("dk1");
        else if (v == u"bg1")
            v = QStringLiteral("lt1");
        else if (v == u"tx2")
            v = QStringLiteral("dk2");
        else if (v == u"bg2")
            v = QStringLiteral("lt2");
        if (couleursTheme.contains(v))
            base = couleursTheme.value(v);
    } else if (memeNom(nom, "prstClr")) {
        const QString v = attribut("val", c).value_or(QString());
        if (v == u"black")
            base = QColor::fromRgbF(0, 0, 0);
        else if (v == u"white")
            base = QColor::fromRgbF(1, 1, 1);
        else if (v == u"red")
            base = QColor::fromRgbF(1, 0, 0);
        else if (v == u"green")
            base = QColor::fromRgbF(0, 1, 0);
        else if (v == u"blue")
            base = QColor::fromRgbF(0, 0, 1);
        else if (v == u"yellow")
            base = QColor::fromRgbF(1, 1, 0);
        else if (v == u"gray")
            base = QColor::fromRgbF(0.5, 0.5, 0.5);
    }
    if (!base || !base->isValid())
        return std::nullopt;

    const QColor srgb = base->toRgb();
    double composantes[3] = {srgb.redF(), srgb.greenF(), srgb.blueF()};
    for (Element m : enfants(c)) {
        double v = 1.0;
        if (const auto t = attribut("val", m))
            if (const auto n = nombre(*t))
                v = *n / 100000.0;
        const char *mod = m.name();
        for (double &k : composantes) {
            if (memeNom(mod, "shade") || memeNom(mod, "lumMod"))
                k = k * v;
            else if (memeNom(mod, "tint"))
                k = k + (1 - k) * (1 - v);
            else if (memeNom(mod, "lumOff"))
                k = std::min(k + v, 1.0);
        }
    }
    for (double &k : composantes)
        k = borner(k, 0.0, 1.0);
    return QColor::fromRgbF(float(composantes[0]), float(composantes[1]), float(composantes[2]), 1.0f);
}
