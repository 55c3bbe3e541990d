# Writes a program's man page from its own --help and --version, so the page
# can never disagree with the program.  Run at build time:
#
#   cmake -DPROGRAM=path/to/prog -DNAME=prog -DOUTPUT=prog.1 [-DSUBCOMMANDS=ON]
#         [-DGZIP=/bin/gzip] -P help_to_man.cmake
#
# The help text is read by its layout:
#   "Usage: ..." (or "Использование: ...")   the synopsis
#   an unindented line ending in ":"          a heading
#   other unindented lines                    paragraphs (the first line of the
#                                              first one is the NAME line)
#   indented "TERM  description" lines        items; a deeper indented line
#                                              continues the item above
# With SUBCOMMANDS, the first words of the items under "Commands:" are
# commands whose own "prog COMMAND --help" becomes a section COMMANDS.

cmake_minimum_required(VERSION 3.25)

foreach(var PROGRAM NAME OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "help_to_man.cmake: ${var} is not set")
  endif()
endforeach()

# Runs the program; the output in the named variable (fails the build on error).
function(run_program out_var)
  execute_process(COMMAND "${PROGRAM}" ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
                  TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "help_to_man.cmake: '${PROGRAM} ${ARGN}' failed (${result}): ${errors}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# Characters that are special to CMake lists are kept out of the way while the
# text is handled line by line.
function(split_lines out_var text)
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "[" "@OPEN@" text "${text}")
  string(REPLACE "]" "@CLOSE@" text "${text}")
  string(REPLACE "\\" "@BACKSLASH@" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# A piece of help text as roff text.
function(roff out_var text)
  string(REPLACE "@BACKSLASH@" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "@SEMICOLON@" ";" text "${text}")
  string(REPLACE "@OPEN@" "[" text "${text}")
  string(REPLACE "@CLOSE@" "]" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(indent_of out_var line)
  string(REGEX REPLACE "^ +" "" rest "${line}")
  string(LENGTH "${line}" full)
  string(LENGTH "${rest}" trimmed)
  math(EXPR width "${full} - ${trimmed}")
  set(${out_var} ${width} PARENT_SCOPE)
endfunction()

# Converts one help text.  Usage lines go to the synopsis, or into the body
# where they stand when inline_usage is on.  Sets <prefix>_SYNOPSIS, <prefix>_BODY (roff),
# <prefix>_WHATIS (first description line) and <prefix>_COMMANDS (first words
# of the items under "Commands:").
function(convert_help prefix text heading_macro inline_usage)
  split_lines(lines "${text}")
  set(synopsis "")
  set(body "")
  set(whatis "")
  set(commands "")
  set(state none)          # none, usage, paragraph, item
  set(item_indent 0)
  set(heading "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    indent_of(indent "${line}")
    if(stripped STREQUAL "")
      set(state none)
    elseif(stripped MATCHES "^(Usage|Использование|or|или): +(.*)$" AND (state STREQUAL "usage" OR indent EQUAL 0))
      roff(usage "${CMAKE_MATCH_2}")
      string(REGEX MATCH "^([^ ]+) *(.*)$" usage "${usage}")
      set(usage_program "${CMAKE_MATCH_1}")
      set(usage_rest "${CMAKE_MATCH_2}")
      if(inline_usage)
        string(APPEND body ".PP\n.B ${usage_program}\n${usage_rest}\n")
      else()
        string(APPEND synopsis ".br\n.B ${usage_program}\n${usage_rest}\n")
      endif()
      set(state usage)
    elseif(indent EQUAL 0 AND stripped MATCHES ":$")
      string(REGEX REPLACE ":$" "" heading "${stripped}")
      roff(title "${heading}")
      string(APPEND body "${heading_macro} \"${title}\"\n")
      set(state none)
    elseif(indent EQUAL 0)
      roff(words "${stripped}")
      if(state STREQUAL "paragraph")
        string(APPEND body "${words}\n")
      else()
        string(APPEND body ".PP\n${words}\n")
        set(state paragraph)
      endif()
      if(whatis STREQUAL "")
        string(REGEX REPLACE "\\.$" "" whatis "${stripped}")
      endif()
    elseif(state STREQUAL "item" AND indent GREATER item_indent)
      roff(words "${stripped}")
      string(APPEND body "${words}\n")
    else()
      set(item_indent ${indent})
      set(state item)
      if(line MATCHES "^ +([^ ]+( [^ ]+)*)  +(.*)$")
        set(term "${CMAKE_MATCH_1}")
        set(description "${CMAKE_MATCH_3}")
      else()
        set(term "${stripped}")
        set(description "")
      endif()
      if(heading STREQUAL "Commands")
        string(REGEX MATCH "^[^ ]+" word "${term}")
        list(APPEND commands "${word}")
      endif()
      roff(term "${term}")
      roff(description "${description}")
      string(APPEND body ".TP\n.B ${term}\n")
      if(NOT description STREQUAL "")
        string(APPEND body "${description}\n")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES commands)
  set(${prefix}_SYNOPSIS "${synopsis}" PARENT_SCOPE)
  set(${prefix}_BODY "${body}" PARENT_SCOPE)
  set(${prefix}_WHATIS "${whatis}" PARENT_SCOPE)
  set(${prefix}_COMMANDS "${commands}" PARENT_SCOPE)
endfunction()

run_program(version_text --version)
string(REGEX MATCH "^[^\n]*" version_line "${version_text}")
run_program(help_text --help)
convert_help(MAIN "${help_text}" ".SS" OFF)

string(TOUPPER "${NAME}" title)
roff(title "${title}")
roff(name_roff "${NAME}")
roff(version_roff "${version_line}")
roff(whatis_roff "${MAIN_WHATIS}")
set(page ".\\\" Generated from '${NAME} --help' at build time; do not edit.\n")
string(APPEND page ".TH \"${title}\" \"1\" \"\" \"${version_roff}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name_roff} \\- ${whatis_roff}\n")
if(NOT MAIN_SYNOPSIS STREQUAL "")
  string(REGEX REPLACE "^\\.br\n" "" MAIN_SYNOPSIS "${MAIN_SYNOPSIS}")
  string(APPEND page ".SH SYNOPSIS\n${MAIN_SYNOPSIS}")
endif()
string(APPEND page ".SH DESCRIPTION\n${MAIN_BODY}")

if(SUBCOMMANDS AND MAIN_COMMANDS)
  string(APPEND page ".SH COMMANDS\n")
  foreach(command IN LISTS MAIN_COMMANDS)
    run_program(command_help ${command} --help)
    convert_help(COMMAND "${command_help}" ".PP\n.B" ON)
    roff(command_roff "${command}")
    string(APPEND page ".SS \"${command_roff}\"\n")
    string(APPEND page "${COMMAND_BODY}")
  endforeach()
endif()

string(APPEND page ".SH VERSION\n${version_roff}\n")
file(WRITE "${OUTPUT}" "${page}")
if(GZIP)
  execute_process(COMMAND "${GZIP}" -9nf "${OUTPUT}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "help_to_man.cmake: ${GZIP} failed on ${OUTPUT}")
  endif()
endif()
