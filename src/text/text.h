// The shared text layer: integer fields, Shift-JIS conversion and text-file writing.
// Every file rmanova writes is Shift-JIS bytes with CR LF line ends.
#pragma once

#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
