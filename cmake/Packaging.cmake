# The release archive for Windows users: the programs, our stand-in library, the virtual box, the office board
# and a guide.
# Built from the win32 preset: cmake --build --preset win32 --target package
if(NOT WIN32)
  return()
endif()

install(TARGETS ${QV590_SHIPPED} RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES docs/GUIDE.txt DESTINATION .)
install(DIRECTORY examples/screen-pop virtual_box/scenarios DESTINATION .)
# The office board: the page's own files and, beside them, mqtt.js's browser bundle from the board's npm
# packages (board/package-lock.json; scripts/install-deps.sh installs them) with its licence.
set(qv590_mqtt_bundle ${PROJECT_SOURCE_DIR}/board/node_modules/mqtt)
if(NOT EXISTS ${qv590_mqtt_bundle}/dist/mqtt.min.js)
  message(WARNING "board/node_modules holds no mqtt bundle: run scripts/install-deps.sh before packaging")
endif()
install(FILES board/index.html board/board.js board/board.css board/board-checks.js board/board-settings.js
              ${qv590_mqtt_bundle}/dist/mqtt.min.js DESTINATION board)
install(FILES ${qv590_mqtt_bundle}/LICENSE.md DESTINATION board RENAME mqtt-LICENSE.md)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME QV590)
set(CPACK_PACKAGE_VENDOR "QV590 project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(qv590_package_arch win64)
else()
  set(qv590_package_arch win32)
endif()
set(CPACK_PACKAGE_FILE_NAME "QV590-${PROJECT_VERSION}-${qv590_package_arch}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The per-user MSI package beside the archive: cmake --build --preset win32 --target msi
# Built from the same installed files as the archive (cmake --install into a staging folder) by
# installer/make-msi.sh with wixl; the version is the project's.
find_program(QV590_WIXL wixl REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QV590_MSI_ARCH x64)
else()
  set(QV590_MSI_ARCH x86)
endif()
set(qv590_msi_stage ${CMAKE_BINARY_DIR}/msi-stage)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${qv590_msi_stage}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${qv590_msi_stage}
  COMMAND ${PROJECT_SOURCE_DIR}/installer/make-msi.sh ${qv590_msi_stage} ${PROJECT_VERSION} ${QV590_MSI_ARCH}
          ${CMAKE_BINARY_DIR}/package/QV590-${PROJECT_VERSION}-${qv590_package_arch}.msi
  COMMENT "Building QV590-${PROJECT_VERSION}-${qv590_package_arch}.msi"
  VERBATIM)
add_dependencies(msi ${QV590_SHIPPED})
