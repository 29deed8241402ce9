// Checks that a file is a model package this engine can use, before it counts as installed.
#pragma once

#include <QString>

// Empty when `packagePath` is a ZIP archive holding a model folder named `key` that loads
// with this engine as the model `key`; otherwise a sentence saying what is wrong. Works in
// a temporary folder and changes nothing else.
QString check_model_package(const QString& packagePath, const QString& key);
