#pragma once
// Pictures of the templates' first pages, for the gallery's tiles: the template is built, laid
// out in a private Paginateur and its first sheet drawn into an image of the sheet's size in
// points, one pixel a point: a tile shows the page some four times smaller, so that is sharp on
// any screen, and the 24 pictures kept take some 48 MB rather than four times as much. Each
// template is drawn at most once per process; a template that gives no page is not remembered,
// so a later call tries again.
//
//   if (std::optional<QImage> image = apercuModele(Modele::facture)) …   // image->size() == page size
//
// Main thread, with a QGuiApplication.

#include "app/home/modeles/Modele.h"

#include <QImage>
#include <optional>

// The first page of the document laid out as the app lays it out, drawn at the given number of
// pixels per point; none when the layout gives no page or no image can be made.
std::optional<QImage> premierePage(const DocumentTexte &document, double pixelsParPoint = 2);

// The picture of the template's first page, from the process-wide cache or drawn now and kept.
std::optional<QImage> apercuModele(Modele modele);
// The picture of the template's first page when it is already drawn; none otherwise (nothing
// is drawn).
std::optional<QImage> apercuEnCache(Modele modele);
// How many template pictures have been drawn in this process (each template counts once).
int apercusDessines();
