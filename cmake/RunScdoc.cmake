# SPDX-License-Identifier: GPL-3.0-or-later
# Turns a manual page from scdoc's markup into roff: cmake -DSCDOC=... -DINPUT=... -DOUTPUT=...
# -P RunScdoc.cmake. scdoc reads its standard input and writes its standard output, which a
# build rule cannot redirect by itself.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.new
                RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "scdoc could not read ${INPUT}: ${error}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
