# cmake -DPROGRAM_DIR=... -DZIP=... -DREADME=... -DSTRIP=... -P make_zip.cmake
# Stages the programs' folder as the user gets it (programs without their debugging
# information), then zips it.
get_filename_component(stage ${ZIP} DIRECTORY)
set(stage ${stage}/stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/Korvale)
foreach(file Korvale.exe Mintor.exe PlugHost.exe Korvale.chm)
  if(NOT EXISTS ${PROGRAM_DIR}/${file})
    message(FATAL_ERROR "${PROGRAM_DIR}/${file} is missing")
  endif()
  file(COPY ${PROGRAM_DIR}/${file} DESTINATION ${stage}/Korvale)
endforeach()
set(programs ${stage}/Korvale/Korvale.exe ${stage}/Korvale/Mintor.exe
    ${stage}/Korvale/PlugHost.exe)
# The x86_64 build's helper for i686 plug-ins, made without debugging information.
if(EXISTS ${PROGRAM_DIR}/PlugHost32.exe)
  file(COPY ${PROGRAM_DIR}/PlugHost32.exe DESTINATION ${stage}/Korvale)
endif()
if(EXISTS ${PROGRAM_DIR}/Plugins/Dict.dll)
  file(COPY ${PROGRAM_DIR}/Plugins/Dict.dll DESTINATION ${stage}/Korvale/Plugins)
  list(APPEND programs ${stage}/Korvale/Plugins/Dict.dll)
endif()
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug ${programs} COMMAND_ERROR_IS_FATAL ANY)
endif()
if(IS_DIRECTORY ${PROGRAM_DIR}/Skins)
  file(COPY ${PROGRAM_DIR}/Skins DESTINATION ${stage}/Korvale)
endif()
# Windows' own Notepad wants CR LF.
file(READ ${README} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${stage}/Korvale/readme.txt "${text}")

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip Korvale
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
file(REMOVE_RECURSE ${stage})
