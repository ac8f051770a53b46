# Turns the forty files of a hexgen run in RUN_DIR into C++ string literals
# { "1.in", "..." }, ... written to OUTPUT.
set(lines "")
foreach(i RANGE 1 20)
  foreach(ext in out)
    file(READ ${RUN_DIR}/${i}.${ext} bytes)
    string(REPLACE "\n" "\\n" bytes "${bytes}")
    string(APPEND lines "{\"${i}.${ext}\", \"${bytes}\"},\n")
  endforeach()
endforeach()
file(WRITE ${OUTPUT} "${lines}")
