#pragma once

#include <QByteArrayView>

// What each fuzz target does with one input. The fuzz targets and the regression test call the
// same functions, so a crashing input found by fuzzing is replayed by every `make test`.
// Each returns normally when the program copes with the input: a correct result or a
// tolvane::Error. Anything else (another exception, a sanitizer report, a hang) is a defect.
namespace tolvane::fuzz {

// The bytes as DATABASE/reference.sqlite of a fresh base directory, then every catalogue entry
// over it, reading every value of every result the ways the windows read them.
void referenceDatabase(QByteArrayView bytes);

} // namespace tolvane::fuzz
