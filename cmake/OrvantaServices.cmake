# Addresses and keys of the two online services. They are deployment values:
# nothing is built in. With the measurement identifier or the API secret empty
# no usage event is ever sent; with the update address empty no update check is
# made. The values go into a header generated in the build folder only, so they
# never reach the sources or the configure log.

set(ORVANTA_ANALYTICS_URL "https://www.google-analytics.com" CACHE STRING
    "Scheme and host of the usage-event collection endpoint (https://host[:port])")
set(ORVANTA_ANALYTICS_MEASUREMENT_ID "" CACHE STRING
    "Measurement identifier of the usage-event collection (G- and ten upper-case letters or digits)")
set(ORVANTA_ANALYTICS_API_SECRET "" CACHE STRING
    "API secret of the usage-event collection (22 characters of URL-safe base64)")
set(ORVANTA_UPDATE_URL "" CACHE STRING
    "Scheme and host of the maker's web server that publishes the version manifest (https://host[:port])")
mark_as_advanced(ORVANTA_ANALYTICS_MEASUREMENT_ID ORVANTA_ANALYTICS_API_SECRET)

# Validated here because they are pasted into C++ source: a value of any other
# shape is refused rather than escaped. The messages never repeat the value.
set(_orvanta_https_base "^(https://[A-Za-z0-9.-]+(:[0-9]+)?)?$")
if(NOT ORVANTA_ANALYTICS_URL MATCHES "${_orvanta_https_base}")
    message(FATAL_ERROR "ORVANTA_ANALYTICS_URL must be empty or https://host[:port]")
endif()
if(NOT ORVANTA_UPDATE_URL MATCHES "${_orvanta_https_base}")
    message(FATAL_ERROR "ORVANTA_UPDATE_URL must be empty or https://host[:port]")
endif()
set(_orvanta_id_char "[A-Z0-9]")
string(REPEAT "${_orvanta_id_char}" 10 _orvanta_id_body)
if(NOT ORVANTA_ANALYTICS_MEASUREMENT_ID MATCHES "^(G-${_orvanta_id_body})?$")
    message(FATAL_ERROR
        "ORVANTA_ANALYTICS_MEASUREMENT_ID must be empty or G- followed by ten upper-case letters or digits")
endif()
if(NOT ORVANTA_ANALYTICS_API_SECRET MATCHES "^([A-Za-z0-9_-]+)?$")
    message(FATAL_ERROR "ORVANTA_ANALYTICS_API_SECRET must be empty or URL-safe base64")
endif()
string(LENGTH "${ORVANTA_ANALYTICS_API_SECRET}" _orvanta_secret_length)
if(NOT (_orvanta_secret_length EQUAL 0 OR _orvanta_secret_length EQUAL 22))
    message(FATAL_ERROR "ORVANTA_ANALYTICS_API_SECRET must be empty or 22 characters long")
endif()

set(ORVANTA_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/cmake/OrvantaServiceConfig.h.in"
               "${ORVANTA_GENERATED_DIR}/OrvantaServiceConfig.h" @ONLY)
target_include_directories(Orvanta PRIVATE "${ORVANTA_GENERATED_DIR}")
