# Runs the layer check on SOURCE_DIR, a tree with broken includes, and fails unless the check
# fails and names exactly these.
set(expected
  "dltool/download_step.cpp: \"imaging/tiff_reader.h\" is not below dltool"
  "portmgr/port_dialog.cpp: \"portmgr/ui/serial_settings_dialog.h\" is in a windows part"
  "ports/serial_reader.cpp: \"script/engine_pass.h\" is not below ports"
  "ports/serial_reader.cpp: \"console/engine_driver.h\" is not below ports"
  "usb/usb_panel.h: <QWidget> is a Qt header")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree with broken includes:\n${output}")
endif()
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The layer check did not name ${line}:\n${output}")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT output MATCHES "LayerOrder: ${count} include\\(s\\) break the layers")
  message(FATAL_ERROR "The layer check named more or fewer than ${count} includes:\n${output}")
endif()
