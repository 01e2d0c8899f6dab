# cmake -DFOLDER=DIR -DSTAMP=FILE -P check_includes.cmake
# A layer reaches the headers of the layers below it only through its view
# ("codec/lz.h"), so an include that climbs out of the folder ("../codec/lz.h")
# or names a path from the root would pass the layer check unseen: refuse both.
file(GLOB_RECURSE files ${FOLDER}/*.cpp ${FOLDER}/*.h)
set(bad "")
foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.?/|/)")
    foreach(line IN LISTS lines)
        string(APPEND bad "\n  ${file}: ${line}")
    endforeach()
endforeach()
if(bad)
    message(FATAL_ERROR "Includes that get past the layer views (name the header as layer/file.h):${bad}")
endif()
file(TOUCH ${STAMP})
