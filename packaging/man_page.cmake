# Writes the Markdown source of a man page from docs/<program>.1.md, putting the usage text
# that `<program> --help` and `<program> COMMAND --help` print where the source says
# @USAGE_SYNOPSIS@ and @USAGE_COMMANDS@, so that the page and --help never differ.
#   cmake -DPROGRAM=<executable> -DSOURCE=<page.1.md> -DOUTPUT=<out.md> -P man_page.cmake
foreach(var SOURCE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_page.cmake: ${var} is not set")
  endif()
endforeach()
file(READ ${SOURCE} page)

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(FIND "${page}" "@USAGE_SYNOPSIS@" at)
if(NOT at EQUAL -1)
  help_of(summary)
  # The lines after the first, each "  <program> COMMAND ..." with continuation lines.
  string(REGEX REPLACE "^[^\n]*\n\n" "" synopsis "${summary}")
  set(commands)
  string(REGEX MATCHALL "\n  [^ \n]+ [^ \n]+" starts "\n${synopsis}")
  foreach(start ${starts})
    string(REGEX REPLACE "^\n  [^ ]+ " "" command "${start}")
    list(APPEND commands ${command})
  endforeach()
  string(REGEX REPLACE "\n$" "" synopsis "${synopsis}")
  string(REPLACE "@USAGE_SYNOPSIS@" "```\n${synopsis}\n```" page "${page}")
  set(sections)
  foreach(command ${commands})
    help_of(usage ${command})
    string(REGEX REPLACE "\n$" "" usage "${usage}")
    string(APPEND sections "## ${command}\n\n```\n${usage}\n```\n\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "" sections "${sections}")
  string(REPLACE "@USAGE_COMMANDS@" "${sections}" page "${page}")
endif()
file(WRITE ${OUTPUT} "${page}")
