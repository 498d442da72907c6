// Texts of the generator that both Mintor's string table and kvl use. Plain defines, so that the
// resource compiler reads this file too.
#pragma once

#define KVL_TEXT_CANT_GENERATE "Can't generate password with the options."
#define KVL_TEXT_RANDOM_FAILED "The system's random number source failed; no password was made."
