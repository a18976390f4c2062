# The files compiled into the module, in the order of its resource table. A resource is named
# after its file ('.' becomes '_'; a second file of the same name gets "2" appended) and is found
# by that name or by its file name (source/kxJucePlugin/embeddedResources.h).
#
# Add files in table order: the parameter descriptions first, then the "Device" skin
# (kxFrontPanel.json with its textures and font), then the "Editor" skin (kxDefault.json with
# its). A file generated at build time is listed by its path in the build tree; put the target
# that generates it into ORVEK_EMBEDDED_RESOURCE_TARGETS.
set(ORVEK_EMBEDDED_RESOURCES
  "${CMAKE_SOURCE_DIR}/resources/parameterDescriptions_kx.json"
)
set(ORVEK_EMBEDDED_RESOURCE_TARGETS)
