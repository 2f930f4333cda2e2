# Run after a suite's executable is linked: writes the names of its test classes, one a line, to OUTPUT
# (rewritten only when they change). CTest reads them through the suite's include file and makes one
# entry of each class, so that the slowest class, not the slowest suite, bounds a parallel run.
execute_process(COMMAND "${EXECUTABLE}" --list-classes
  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --list-classes failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" classes "${listed}")
if(NOT classes)
  message(FATAL_ERROR "${EXECUTABLE} lists no test class")
endif()
list(JOIN classes "\n" text)
set(text "${text}\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
