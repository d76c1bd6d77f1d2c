#pragma once
// The two one-click retouches of a picture, as a pure function from image bytes to image bytes:
// the automatic enhancement measures the picture and corrects only what is out of range
// (contrast, shadows, colour cast, dull colours); the background removal finds the subject
// (what stands apart from the plain colours the picture's edge shows, refined by GrabCut,
// given a soft edge) and makes everything else transparent. A subject reaching the edge stays
// whole; a picture whose edge shows no plain background (a busy picture, a subject over the
// whole edge) has no subject (aucunSujet) rather than one cut at random.
//
//   try {
//       const QByteArray png = RetoucheImage::retoucher(RetoucheImage::Sorte::enleverFond, octets);
//   } catch (RetoucheImage::Echec e) {   // illisible, rienAChanger, aucunSujet
//   }
//
// Synchronous, touches no shared state: runs on any thread (the editor runs it on a worker).
// The bytes are decoded through ImageDecoding (its allocation limit), turned upright by their
// orientation; the result carries no orientation. An enhanced JPEG stays JPEG (quality 90);
// everything else, and every background removal, is PNG with its transparency.

#include <QByteArray>
#include <QImage>

namespace RetoucheImage {

enum class Sorte {
    ameliorer,    // automatic enhancement
    enleverFond,  // background removal
};

// Thrown by retoucher. Anything else it throws (an error of the image analysis) is an
// unexpected failure that callers report as illisible.
enum class Echec {
    illisible,     // the bytes do not decode, or the result cannot be made or encoded
    rienAChanger,  // every measure of the picture is already within range
    aucunSujet,    // no subject stands out from the background
};

QByteArray retoucher(Sorte sorte, const QByteArray &octets);

// What the enhancement measures, exposed for tests and tools: each number on 0…255 (or 0…1 for
// the saturations); the corrections chosen from them.
struct Mesures {
    double bas = 0, haut = 0;         // 0.5th and 99.5th percentiles of luminance
    double mediane = 0;               // median luminance
    double dominante = 0;             // largest channel deviation of the near-grey pixels, 0…1
    double partGrise = 0;             // share of near-grey pixels
    double partColoree = 0;           // share of coloured pixels
    double saturationColoree = 0;     // mean saturation of the coloured pixels
    bool etirer = false, eclaircir = false, equilibrer = false, aviver = false;
    bool rienAFaire() const { return !etirer && !eclaircir && !equilibrer && !aviver; }
};
// The measures of an image (ARGB32 or any format, converted).
Mesures mesurer(const QImage &image);

}  // namespace RetoucheImage
