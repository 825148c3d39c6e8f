# Runs lupdate over the window's sources into a copy of each .ts file and fails when a text has
# no finished English: one that is new (type="unfinished"), or one that the translator left
# unfinished. The .ts files under translations/ are left as they are.
#   cmake -DLUPDATE=... -DGENERATE=... -DPROJECT_IN=... -DWORK=... -DTS_FILES=a.ts;b.ts -P check_translations.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${WORK}/project.json -P "${GENERATE}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot make lupdate's project file from ${PROJECT_IN}")
endif()
set(failed FALSE)
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    file(COPY "${ts}" DESTINATION "${WORK}")
    execute_process(
        COMMAND "${LUPDATE}" -project "${WORK}/project.json" -no-obsolete -locations none
                -source-language ja -target-language en -ts "${WORK}/${name}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
    endif()
    file(STRINGS "${WORK}/${name}" lines ENCODING UTF-8)
    set(source "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<source>(.*)</source>")
            set(source "${CMAKE_MATCH_1}")
        elseif(line MATCHES "type=\"unfinished\"")
            message(SEND_ERROR "${name}: no finished English for \"${source}\"")
            set(failed TRUE)
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
    message(FATAL_ERROR "translations unfinished: add the English to translations/ (cmake --build --preset default --target update_translations, then Qt Linguist or the .ts file itself)")
endif()
