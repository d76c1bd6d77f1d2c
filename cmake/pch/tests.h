// Precompiled for the test executables: widgets.h, GoogleTest and Qt's test helpers.
#pragma once
#include "widgets.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
