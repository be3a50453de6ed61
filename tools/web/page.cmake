# The browser build: the app as WebAssembly with its own loop, and the
# static folder a web server hosts (POLLYWICK_WEB_OUT), assembled around it.
set(POLLYWICK_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH "The folder the page is assembled in")
set(POLLYWICK_WEB_ASSETS "" CACHE PATH "Generated speech and sounds, as a desktop build made them")

add_executable(pollywick app/web_main.cpp)
target_include_directories(pollywick PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pollywick PRIVATE -Wl,--whole-archive pollywick_scripts -Wl,--no-whole-archive pollywick_engine
                      PkgConfig::SDL2 nlohmann_json::nlohmann_json)
target_link_options(pollywick PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0
  -sINVOKE_RUN=0
  --js-library ${CMAKE_SOURCE_DIR}/web/library.js
  "-sEXPORTED_FUNCTIONS=[_main,_pw_web_pause,_pw_web_motion,_pw_web_dump,_pw_web_frame_times,_pw_web_voices_pending]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ENV,callMain,UTF8ToString,addRunDependency,removeRunDependency]")
set_target_properties(pollywick PROPERTIES SUFFIX ".js" LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)

set(_font /usr/share/fonts/truetype/andika/Andika-Bold.ttf)
add_custom_target(web ALL
  COMMAND ${CMAKE_SOURCE_DIR}/tools/web/assemble.sh ${POLLYWICK_WEB_OUT} $<TARGET_FILE_DIR:pollywick>
          ${CMAKE_SOURCE_DIR} ${_font} ${CMAKE_SOURCE_DIR}/resources ${POLLYWICK_WEB_ASSETS}
  DEPENDS pollywick
  COMMENT "Assembling the page in ${POLLYWICK_WEB_OUT}"
  VERBATIM)
