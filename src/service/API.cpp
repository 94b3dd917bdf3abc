// placeholder, replaced by the service client
