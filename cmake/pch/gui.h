// Precompiled for the libraries that link Qt Gui: core.h and the painting value types.
#pragma once
#include "core.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTextLayout>
