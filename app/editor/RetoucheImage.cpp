#include "app/editor/RetoucheImage.h"

#include "platform/text/ImageDecoding.h"

#include <QBuffer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace RetoucheImage {
namespace {

// ---- limits of the enhancement ----------------------------------------------------------------------
// Luminance spread (0.5th to 99.5th percentile) below which contrast is stretched; a spread
// narrower than EcartPlat is a flat picture with nothing to stretch.
constexpr double EcartVoulu = 200;
constexpr double EcartPlat = 4;
// Median luminance below which shadows are lifted (a picture darker than MedianeNoire is taken
// as meant to be dark), and the median they are lifted towards.
constexpr double MedianeSombre = 70;
constexpr double MedianeNoire = 10;
constexpr double MedianeVisee = 105;
// A colour cast: the near-grey pixels (at least PartGriseMin of the picture) lean towards one
// channel by more than DominanteMax of their mean.
constexpr double PartGriseMin = 0.05;
constexpr double DominanteMax = 0.06;
// Dull colours: coloured pixels (at least PartColoreeMin) of mean saturation below SaturationTerne.
constexpr double PartColoreeMin = 0.10;
constexpr double SaturationTerne = 0.30;
// Saturations (0…255): below SeuilGris a pixel counts as near-grey (a cast shows there), from
// SeuilColore on as coloured (its saturation counts for dull colours); value range of both.
constexpr int SeuilGris = 64;
constexpr int SeuilColore = 20;
constexpr int ValeurMin = 30;
constexpr int ValeurMax = 240;

// ---- limits of the background removal ----------------------------------------------------------------
// The mask is found on a copy whose longer side is at most this.
constexpr int CoteAnalyse = 400;
// A picture whose pixels vary less than this (standard deviation, 0…255) has no subject.
constexpr double VariationMin = 2.0;
// The subject must cover a share of the picture between these.
constexpr double SujetMin = 0.005;
constexpr double SujetMax = 0.95;
// The edge band the background is read from (share of the shorter side), the colour groups
// looked for in it, and what makes one a background colour: at least PartBordMin of the band,
// pixels within EcartFondMax (Lab) of its centre on average, and at most PartMilieuMax of the
// middle of the picture. Background colours must cover FondBordMin of the band. A pixel is
// the background's within 3 times its colour's spread, and never nearer than DistanceFondMin.
constexpr double BordAnalyse = 0.03;
constexpr int GroupesBord = 3;
constexpr double PartBordMin = 0.15;
constexpr double EcartFondMax = 12;
constexpr double PartMilieuMax = 0.5;
constexpr double FondBordMin = 0.5;
constexpr double DistanceFondMin = 12;
// GrabCut must keep this share of what stands apart from the background.
constexpr double GardeMin = 0.8;
// The subject's outline: colours on its two sides closer than ContrasteBordMin (Lab) along
// more than PartBordFaibleMax of it is a cut through the subject.
constexpr double ContrasteBordMin = 8;
constexpr double PartBordFaibleMax = 0.3;

struct Decodee {
    cv::Mat rgba;  // 8-bit RGBA, upright
    QByteArray format;
};

Decodee decoder(const QByteArray &octets)
{
    Decodee d;
    const QImage image = ImageDecoding::decode(octets, &d.format, ImageDecoding::Orientation::Upright);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw Echec::illisible;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        throw Echec::illisible;
    cv::Mat vue(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()), size_t(rgba.bytesPerLine()));
    d.rgba = vue.clone();
    return d;
}

QImage versQImage(const cv::Mat &rgba)
{
    const QImage vue(rgba.data, rgba.cols, rgba.rows, int(rgba.step), QImage::Format_RGBA8888);
    return vue.copy();
}

QByteArray encoder(const QImage &image, const char *format, int qualite = -1)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    if (image.isNull() || !tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, format, qualite))
        throw Echec::illisible;
    return octets;
}

// The RGB channels and the mask of the pixels that show (alpha above 0).
void separer(const cv::Mat &rgba, cv::Mat &rgb, cv::Mat &alpha, cv::Mat &visible)
{
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    cv::extractChannel(rgba, alpha, 3);
    visible = alpha > 0;
}

cv::Mat assembler(const cv::Mat &rgb, const cv::Mat &alpha)
{
    cv::Mat rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    cv::insertChannel(alpha, rgba, 3);
    return rgba;
}

// The p-quantile (0…1) of an 8-bit histogram.
double quantile(const std::array<double, 256> &histo, double total, double p)
{
    double cumul = 0;
    for (int i = 0; i < 256; ++i) {
        cumul += histo[size_t(i)];
        if (cumul >= p * total)
            return i;
    }
    return 255;
}

std::array<double, 256> histogramme(const cv::Mat &gris, const cv::Mat &masque, double &total)
{
    std::array<double, 256> h{};
    total = 0;
    for (int y = 0; y < gris.rows; ++y) {
        const uchar *g = gris.ptr<uchar>(y);
        const uchar *m = masque.ptr<uchar>(y);
        for (int x = 0; x < gris.cols; ++x)
            if (m[x]) {
                h[g[x]] += 1;
                total += 1;
            }
    }
    return h;
}

Mesures mesurerRGB(const cv::Mat &rgb, const cv::Mat &visible)
{
    Mesures m;
    cv::Mat gris, hsv;
    cv::cvtColor(rgb, gris, cv::COLOR_RGB2GRAY);
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
    double total = 0;
    const std::array<double, 256> h = histogramme(gris, visible, total);
    if (total == 0)
        return m;
    m.bas = quantile(h, total, 0.005);
    m.haut = quantile(h, total, 0.995);
    m.mediane = quantile(h, total, 0.5);

    cv::Mat s, v;
    cv::extractChannel(hsv, s, 1);
    cv::extractChannel(hsv, v, 2);
    const cv::Mat eclaire = (v >= ValeurMin) & (v <= ValeurMax) & visible;
    const cv::Mat grisMasque = (s < SeuilGris) & eclaire;
    const cv::Mat coloreMasque = (s >= SeuilColore) & (v >= ValeurMin) & visible;
    const double nGris = cv::countNonZero(grisMasque);
    const double nColore = cv::countNonZero(coloreMasque);
    m.partGrise = nGris / total;
    m.partColoree = nColore / total;
    if (nGris > 0) {
        const cv::Scalar moyenne = cv::mean(rgb, grisMasque);
        const double mu = (moyenne[0] + moyenne[1] + moyenne[2]) / 3;
        if (mu > 0)
            for (int c = 0; c < 3; ++c)
                m.dominante = std::max(m.dominante, std::abs(moyenne[c] - mu) / mu);
    }
    if (nColore > 0)
        m.saturationColoree = cv::mean(s, coloreMasque)[0] / 255.0;

    const double ecart = m.haut - m.bas;
    m.etirer = ecart < EcartVoulu && ecart >= EcartPlat;
    m.eclaircir = m.mediane < MedianeSombre && m.mediane >= MedianeNoire;
    m.equilibrer = m.partGrise >= PartGriseMin && m.dominante > DominanteMax;
    m.aviver = m.partColoree >= PartColoreeMin && m.saturationColoree < SaturationTerne;
    return m;
}

cv::Mat ameliorer(const cv::Mat &rgbSource, const cv::Mat &visible)
{
    const Mesures m = mesurerRGB(rgbSource, visible);
    if (m.rienAFaire())
        throw Echec::rienAChanger;
    cv::Mat rgb = rgbSource.clone();

    if (m.equilibrer) {
        // Grey-world on the near-grey pixels: each channel scaled so that they average neutral.
        cv::Mat hsv, s, v;
        cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
        cv::extractChannel(hsv, s, 1);
        cv::extractChannel(hsv, v, 2);
        const cv::Mat grisMasque = (s < SeuilGris) & (v >= ValeurMin) & (v <= ValeurMax) & visible;
        const cv::Scalar moyenne = cv::mean(rgb, grisMasque);
        const double mu = (moyenne[0] + moyenne[1] + moyenne[2]) / 3;
        std::vector<cv::Mat> canaux;
        cv::split(rgb, canaux);
        for (int c = 0; c < 3; ++c)
            if (moyenne[c] > 0)
                canaux[size_t(c)].convertTo(canaux[size_t(c)], CV_8U, mu / moyenne[c]);
        cv::merge(canaux, rgb);
    }
    if (m.etirer) {
        // The same linear stretch on every channel, so hues stay.
        cv::Mat gris;
        cv::cvtColor(rgb, gris, cv::COLOR_RGB2GRAY);
        double total = 0;
        const std::array<double, 256> h = histogramme(gris, visible, total);
        const double bas = quantile(h, total, 0.005), haut = quantile(h, total, 0.995);
        if (haut - bas >= EcartPlat) {
            const double gain = 255.0 / (haut - bas);
            rgb.convertTo(rgb, CV_8U, gain, -bas * gain);
        }
    }
    if (m.eclaircir) {
        // A gamma that takes the median towards MedianeVisee; black stays black, white white.
        cv::Mat gris;
        cv::cvtColor(rgb, gris, cv::COLOR_RGB2GRAY);
        double total = 0;
        const std::array<double, 256> h = histogramme(gris, visible, total);
        const double mediane = quantile(h, total, 0.5);
        if (mediane >= 1 && mediane < MedianeVisee) {
            const double gamma = std::clamp(std::log(MedianeVisee / 255.0) / std::log(mediane / 255.0), 0.4, 1.0);
            cv::Mat table(1, 256, CV_8U);
            for (int i = 0; i < 256; ++i)
                table.at<uchar>(i) = cv::saturate_cast<uchar>(255.0 * std::pow(i / 255.0, gamma));
            cv::LUT(rgb, table, rgb);
        }
    }
    if (m.aviver) {
        // Vibrance: dull colours gain more saturation than vivid ones; greys gain none.
        cv::Mat hsv;
        cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV);
        cv::Mat table(1, 256, CV_8U);
        for (int i = 0; i < 256; ++i)
            table.at<uchar>(i) = cv::saturate_cast<uchar>(i * (1.0 + 0.6 * (1.0 - i / 255.0)));
        std::vector<cv::Mat> canaux;
        cv::split(hsv, canaux);
        cv::LUT(canaux[1], table, canaux[1]);
        cv::merge(canaux, hsv);
        cv::cvtColor(hsv, rgb, cv::COLOR_HSV2RGB);
    }
    return rgb;
}

// Fills the holes of a binary mask (a ring becomes a disc).
cv::Mat remplir(const cv::Mat &binaire)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binaire.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat plein = cv::Mat::zeros(binaire.size(), CV_8U);
    cv::drawContours(plein, contours, -1, cv::Scalar(255), cv::FILLED);
    return plein;
}

// A colour the edge of the picture shows much of: its centre (Lab) and how far its pixels
// stray from it on average.
struct CouleurFond {
    cv::Vec3f centre;
    double ecart = 0;
};

// The background's colours: those that fill a good part of the picture's edge (a band
// BordAnalyse of its shorter side), are plain enough to be a background, and are not what the
// middle of the picture is mostly made of (a subject framed tightly reaches the edge too).
// None when the edge shows no such colour (a busy picture, a subject over the whole edge).
std::vector<CouleurFond> couleursFond(const cv::Mat &lab, const cv::Mat &visible)
{
    const int bande = std::max(2, int(std::lround(BordAnalyse * std::min(lab.cols, lab.rows))));
    cv::Mat bord = cv::Mat::zeros(lab.size(), CV_8U);
    bord.setTo(255);
    bord(cv::Rect(bande, bande, std::max(0, lab.cols - 2 * bande), std::max(0, lab.rows - 2 * bande))).setTo(0);
    bord &= visible;
    std::vector<cv::Vec3f> echantillons;
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x)
            if (bord.at<uchar>(y, x))
                echantillons.push_back(lab.at<cv::Vec3f>(y, x));
    if (echantillons.size() < 16)
        return {};
    cv::Mat points(int(echantillons.size()), 3, CV_32F, echantillons.data());
    const int k = std::min<int>(GroupesBord, int(echantillons.size()));
    cv::Mat etiquettes, centres;
    cv::setRNGSeed(7);
    cv::kmeans(points, k, etiquettes, cv::TermCriteria(cv::TermCriteria::EPS | cv::TermCriteria::COUNT, 20, 0.5), 3,
               cv::KMEANS_PP_CENTERS, centres);

    // The middle of the picture: a colour that fills most of it belongs to a subject.
    const cv::Rect milieu(lab.cols / 4, lab.rows / 4, std::max(1, lab.cols / 2), std::max(1, lab.rows / 2));
    const cv::Mat centreImage = lab(milieu);

    std::vector<CouleurFond> fonds;
    for (int c = 0; c < k; ++c) {
        const cv::Vec3f centre(centres.at<float>(c, 0), centres.at<float>(c, 1), centres.at<float>(c, 2));
        double somme = 0;
        int n = 0;
        for (int i = 0; i < etiquettes.rows; ++i)
            if (etiquettes.at<int>(i) == c) {
                somme += cv::norm(echantillons[size_t(i)] - centre);
                ++n;
            }
        const double part = double(n) / double(echantillons.size());
        const double ecart = n > 0 ? somme / n : 0;
        if (part < PartBordMin || ecart > EcartFondMax)
            continue;
        const double seuil = std::max(DistanceFondMin, 3 * ecart);
        int auMilieu = 0;
        for (int y = 0; y < centreImage.rows; ++y)
            for (int x = 0; x < centreImage.cols; ++x)
                if (cv::norm(centreImage.at<cv::Vec3f>(y, x) - centre) < seuil)
                    ++auMilieu;
        if (auMilieu > PartMilieuMax * double(centreImage.total()))
            continue;
        fonds.push_back({centre, ecart});
    }
    // The background must hold a good part of the edge: else nothing tells it from a subject.
    double partFond = 0;
    for (int i = 0; i < etiquettes.rows; ++i) {
        const cv::Vec3f &p = echantillons[size_t(i)];
        for (const CouleurFond &f : fonds)
            if (cv::norm(p - f.centre) < std::max(DistanceFondMin, 3 * f.ecart)) {
                partFond += 1;
                break;
            }
    }
    if (partFond < FondBordMin * double(echantillons.size()))
        return {};
    return fonds;
}

// The subject's mask (0…255, soft edge) at the picture's own size.
cv::Mat masqueSujet(const cv::Mat &rgb, const cv::Mat &visible)
{
    cv::Scalar moyenne, ecartType;
    cv::meanStdDev(rgb, moyenne, ecartType, visible);
    if (std::max({ecartType[0], ecartType[1], ecartType[2]}) < VariationMin)
        throw Echec::aucunSujet;

    // The analysis runs on a reduced copy.
    const double echelle = std::min(1.0, double(CoteAnalyse) / std::max(rgb.cols, rgb.rows));
    cv::Mat petit;
    if (echelle < 1)
        cv::resize(rgb, petit, cv::Size(), echelle, echelle, cv::INTER_AREA);
    else
        petit = rgb.clone();
    if (petit.cols < 8 || petit.rows < 8)
        throw Echec::aucunSujet;
    cv::Mat petitVisible;
    cv::resize(visible, petitVisible, petit.size(), 0, 0, cv::INTER_NEAREST);

    // 1. The background is what the edge of the picture shows: its plain colours. A picture
    // whose edge shows none (a busy picture, a subject over the whole edge) has no subject that
    // can be told from its background: nothing is cut.
    cv::Mat petitFlottant, lab;
    petit.convertTo(petitFlottant, CV_32F, 1.0 / 255);
    cv::cvtColor(petitFlottant, lab, cv::COLOR_RGB2Lab);
    const std::vector<CouleurFond> fonds = couleursFond(lab, petitVisible);
    if (fonds.empty())
        throw Echec::aucunSujet;

    // 2. The subject: what stands apart from every background colour, its holes filled.
    cv::Mat commeFond = cv::Mat::zeros(petit.size(), CV_8U);
    for (int y = 0; y < lab.rows; ++y)
        for (int x = 0; x < lab.cols; ++x) {
            const cv::Vec3f &p = lab.at<cv::Vec3f>(y, x);
            for (const CouleurFond &f : fonds)
                if (cv::norm(p - f.centre) < std::max(DistanceFondMin, 3 * f.ecart)) {
                    commeFond.at<uchar>(y, x) = 255;
                    break;
                }
        }
    cv::Mat candidat = ~commeFond & petitVisible;
    const cv::Mat rond = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::morphologyEx(candidat, candidat, cv::MORPH_OPEN, rond);
    cv::morphologyEx(candidat, candidat, cv::MORPH_CLOSE, rond);
    candidat = remplir(candidat) & petitVisible;
    const double aire = double(petit.total());
    const double partCandidat = cv::countNonZero(candidat) / aire;
    if (partCandidat < SujetMin || partCandidat > SujetMax)
        throw Echec::aucunSujet;

    // 3. GrabCut refines the edge: the subject probably subject (its core surely), the rest
    // probably background, the background colours at the picture's edge surely background. The
    // subject where it reaches the edge stays the subject's.
    cv::Mat masque(petit.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    masque.setTo(cv::GC_PR_FGD, candidat);
    cv::Mat coeur;
    cv::erode(candidat, coeur, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
    masque.setTo(cv::GC_FGD, coeur);
    cv::Mat bord = cv::Mat::zeros(petit.size(), CV_8U);
    cv::rectangle(bord, cv::Rect(0, 0, petit.cols, petit.rows), cv::Scalar(255), 2);
    masque.setTo(cv::GC_BGD, bord & commeFond);
    masque.setTo(cv::GC_BGD, ~petitVisible);
    cv::Mat modeleFond, modeleSujet;
    cv::grabCut(petit, masque, cv::Rect(), modeleFond, modeleSujet, 4, cv::GC_INIT_WITH_MASK);
    cv::Mat sujet = (masque == cv::GC_FGD) | (masque == cv::GC_PR_FGD);
    // GrabCut takes away much of what stands apart from the background: it lost its way (a
    // subject much like its background); the plain difference is kept rather than a cut subject.
    if (cv::countNonZero(sujet & candidat) < GardeMin * cv::countNonZero(candidat))
        sujet = candidat;
    const double part = cv::countNonZero(sujet) / aire;
    if (part < SujetMin || part > SujetMax)
        throw Echec::aucunSujet;

    // 4. Never a cut through the subject: where the mask's edge runs (away from the picture's
    // edge), the colours just inside and just outside it must differ; an edge that runs mostly
    // through even colour is a subject cut in two (one running past the picture's edge), said
    // rather than cut.
    {
        const cv::Mat carre = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
        cv::Mat reduit, etendu, mince;
        cv::erode(sujet, reduit, carre);
        cv::dilate(sujet, etendu, carre);
        const cv::Mat dedans = sujet & ~reduit;
        const cv::Mat dehors = etendu & ~sujet & petitVisible;
        const auto moyenneLocale = [&](const cv::Mat &bande, cv::Mat &somme, cv::Mat &compte) {
            cv::Mat poids;
            bande.convertTo(poids, CV_32F, 1.0 / 255);
            cv::Mat poids3;
            cv::merge(std::vector<cv::Mat>{poids, poids, poids}, poids3);
            cv::boxFilter(lab.mul(poids3), somme, -1, cv::Size(9, 9), cv::Point(-1, -1), false);
            cv::boxFilter(poids, compte, -1, cv::Size(9, 9), cv::Point(-1, -1), false);
        };
        cv::Mat sommeDedans, compteDedans, sommeDehors, compteDehors;
        moyenneLocale(dedans, sommeDedans, compteDedans);
        moyenneLocale(dehors, sommeDehors, compteDehors);
        cv::erode(sujet, mince, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
        const cv::Mat contour = sujet & ~mince;
        const int marge = 3;
        int points = 0, faibles = 0;
        for (int y = marge; y < petit.rows - marge; ++y)
            for (int x = marge; x < petit.cols - marge; ++x) {
                if (!contour.at<uchar>(y, x))
                    continue;
                const float nDedans = compteDedans.at<float>(y, x), nDehors = compteDehors.at<float>(y, x);
                if (nDedans < 1 || nDehors < 1)
                    continue;
                const cv::Vec3f ecart = sommeDedans.at<cv::Vec3f>(y, x) / nDedans - sommeDehors.at<cv::Vec3f>(y, x) / nDehors;
                ++points;
                faibles += cv::norm(ecart) < ContrasteBordMin;
            }
        if (points > 0 && faibles > PartBordFaibleMax * points)
            throw Echec::aucunSujet;
    }

    // 3. The soft edge, at full size.
    cv::Mat doux;
    sujet.convertTo(doux, CV_32F, 1.0 / 255);
    cv::resize(doux, doux, rgb.size(), 0, 0, cv::INTER_LINEAR);
    const double sigma = std::max(1.0, std::max(rgb.cols, rgb.rows) / 400.0);
    cv::GaussianBlur(doux, doux, cv::Size(), sigma);
    cv::Mat masque8;
    doux.convertTo(masque8, CV_8U, 255);
    return masque8;
}

}  // namespace

Mesures mesurer(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return Mesures();
    cv::Mat vue(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()), size_t(rgba.bytesPerLine()));
    cv::Mat rgb, alpha, visible;
    separer(vue, rgb, alpha, visible);
    return mesurerRGB(rgb, visible);
}

QByteArray retoucher(Sorte sorte, const QByteArray &octets)
{
    const Decodee d = decoder(octets);
    cv::Mat rgb, alpha, visible;
    separer(d.rgba, rgb, alpha, visible);

    if (sorte == Sorte::ameliorer) {
        const cv::Mat resultat = ameliorer(rgb, visible);
        if (d.format == "jpeg" || d.format == "jpg") {
            const QImage rgbImage(resultat.data, resultat.cols, resultat.rows, int(resultat.step), QImage::Format_RGB888);
            return encoder(rgbImage.copy(), "JPEG", 90);
        }
        return encoder(versQImage(assembler(resultat, alpha)), "PNG");
    }

    const cv::Mat masque = masqueSujet(rgb, visible);
    cv::Mat nouvelleAlpha;
    cv::multiply(alpha, masque, nouvelleAlpha, 1.0 / 255);
    return encoder(versQImage(assembler(rgb, nouvelleAlpha)), "PNG");
}

}  // namespace RetoucheImage
