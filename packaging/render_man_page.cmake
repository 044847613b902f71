# Renders one scdoc page into a man page compressed the way Debian ships them: gzip -9 with no
# name or time stamp inside. Run as: cmake -DSCDOC=... -DINPUT=page.scd -DOUTPUT=page.1.gz -P this
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.roff RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc failed on ${INPUT}: ${status}")
endif()
execute_process(COMMAND gzip -9n INPUT_FILE ${OUTPUT}.roff OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}.roff: ${status}")
endif()
file(REMOVE ${OUTPUT}.roff)
