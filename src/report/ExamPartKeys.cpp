/*
 * Hands out the one shared instance of the examination part settings, built on first use.
 */
#include "report/ExamPartKeys.h"

namespace sd {

const ExamPartKeys &examPartKeys()
{
    static const ExamPartKeys keys;
    return keys;
}

} // namespace sd
