# Copies the page and the vendored MQTT.js into OUT (cmake -DSRC=web -DOUT=dir -P this).
file(MAKE_DIRECTORY ${OUT})
# Without node_modules the page is copied all the same and says that its library is missing.
foreach(f index.html dashboard.js dashboard.css feed.js)
  file(COPY_FILE ${SRC}/dashboard/${f} ${OUT}/${f} ONLY_IF_DIFFERENT)
endforeach()
set(lib ${SRC}/node_modules/mqtt/dist/mqtt.min.js)
if(EXISTS ${lib})
  file(MAKE_DIRECTORY ${OUT}/vendor)
  file(COPY_FILE ${lib} ${OUT}/vendor/mqtt.min.js ONLY_IF_DIFFERENT)
  file(COPY_FILE ${SRC}/node_modules/mqtt/LICENSE.md ${OUT}/vendor/mqtt.LICENSE.md ONLY_IF_DIFFERENT)
else()
  message(WARNING "web/node_modules/mqtt is missing: run tools/web-setup.sh (npm ci) so that the dashboard has its MQTT library")
endif()
